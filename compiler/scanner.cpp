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

namespace {

// The expression text in the table's stored form (a leading CTRL, ALT, SHIFT
// or NUMERIC as its prefix byte, as detail::store_name packs the names); its
// length.
uint8_t stored_text(const char* text, uint8_t* stored)
{
    uint8_t* out = stored;
    for (uint8_t offset = 0; offset < sizeof name_prefixes;) {
        const char* part = name_prefixes + offset;
        uint8_t n = 0;
        while (part[n] && part[n] == text[n]) ++n;
        if (!part[n]) {
            *out++ = uint8_t(prefix_byte | offset);
            text += n;
            break;
        }
        while (part[n]) ++n;
        offset = uint8_t(offset + n + 1);
    }
    while (*text) *out++ = uint8_t(*text++);
    return uint8_t(out - stored);
}

}  // namespace

KeyWord look_up_expression_key(Compilation& c, const uint8_t* table)
{
    uint8_t stored[expression_text_limit];
    uint8_t length = stored_text(c.scanner.expression_text, stored);
    while (*table != expression_key_table_end) {
        uint8_t size = table[0];
        uint8_t count = table[1];
        // A stored name must end within 16 bytes; anything else is a damaged table.
        if (size >= expression_text_limit) {
            set_internal_error(c, check_table_name);
            return 0;
        }
        table += 2;
        uint8_t stride = uint8_t(size + 1);
        if (size == length) {
            const uint8_t* entry = table;
            for (uint8_t left = count; left; --left, entry += stride) {
                uint8_t k = 0;
                while (k < size && entry[k] == stored[k]) ++k;
                if (k == size) return key_number_word(entry[size]);
            }
        }
        table += count * stride;
    }
    set_error(c, error_key_not_found);
    return 0;
}

}  // namespace keyquill::compiler
