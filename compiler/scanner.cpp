#include "compiler/compilation.hpp"
#include "compiler/name_run.hpp"

namespace keyquill::compiler {

KeyWord scan_expression_key(Compilation& c)
{
    char* text = c.scanner.expression_text;
    uint8_t length = 0;
    for (;;) {
        length = take_name_run(c, text, length);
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
    // The text as the table stores it: the prefix byte of a leading CTRL,
    // ALT, SHIFT or NUMERIC (or 0), and the rest.
    const char* rest = c.scanner.expression_text;
    uint8_t prefix = 0;
    for (uint8_t start : detail::prefix_starts) {
        const char* part = name_prefixes + start;
        const char* text = rest;
        while (*part && *part == *text) ++part, ++text;
        if (!*part) {
            prefix = uint8_t(prefix_byte | start);
            rest = text;
            break;
        }
    }
    uint8_t length = 0;
    while (rest[length]) ++length;
    const uint16_t wanted = uint16_t(prefix << 8 | length);

    // The groups ascend by prefix byte, then by length: the walk ends at the
    // first group beyond the text's own.
    while (*table != expression_key_table_end) {
        uint8_t size = table[0];
        // A stored name must end within 16 bytes; anything else is a damaged table.
        if (size >= expression_text_limit) {
            set_internal_error(c, check_table_name);
            return 0;
        }
        uint16_t group = uint16_t(table[1] << 8 | size);
        if (group > wanted) break;
        const uint8_t* entry = table + detail::group_header_size;
        table = entry + table[2];
        if (group == wanted) {
            for (; entry != table; entry += size + 1) {
                uint8_t k = 0;
                while (k < size && entry[k] == uint8_t(rest[k])) ++k;
                if (k == size) return key_number_word(entry[size]);
            }
        }
    }
    set_error(c, error_key_not_found);
    return 0;
}

}  // namespace keyquill::compiler
