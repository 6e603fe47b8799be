#include "compiler/compilation.hpp"

namespace keyquill::compiler {

KeyWord scan_expression_key(Compilation& c)
{
    char* text = c.scanner.expression_text;
    uint8_t length = 0;
    for (;;) {
        text[length] = 0;
        uint16_t ch = next_character(c, ReadMode::key_name);
        if (ch == read_failed) return 0;
        if (ch == end_of_file_mark) {
            set_error(c, error_end_of_file);
            return 0;
        }
        if (ch == '}') break;
        text[length++] = char(ch);
        if (length == expression_text_limit) {
            text[length] = 0;
            set_error(c, error_not_closed);
            return 0;
        }
    }
    return look_up_expression_key(c, expression_key_table.data());
}

KeyWord look_up_expression_key(Compilation& c, const uint8_t* table)
{
    while (*table != expression_key_table_end) {
        // Compare while passing over the name; it must end within 16 bytes,
        // anything else is a damaged table.
        const char* text = c.scanner.expression_text;
        bool same = true;
        uint8_t stored = 0;
        for (; *table; ++table) {
            if (++stored == expression_text_limit) {
                set_internal_error(c, check_table_name);
                return 0;
            }
            if (*table & prefix_byte) {
                for (const char* part = name_prefixes + (*table & ~prefix_byte); *part; ++part)
                    same = same && *text++ == *part;
            } else {
                same = same && *text++ == char(*table);
            }
        }
        if (same && !*text) return key_number_word(table[1]);
        table += 2;
    }
    set_error(c, error_key_not_found);
    return 0;
}

}  // namespace keyquill::compiler
