#include "compiler/compilation.hpp"

namespace keyquill::compiler {

namespace {

constexpr uint8_t tab = 0x09;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t first_printable = 0x1C;
constexpr uint8_t del = 0x7F;
constexpr uint8_t dropped_ff = 0xFF;

// Out of line: next_character's common path then saves no registers.
[[gnu::noinline]] bool read_block(Compilation& c)
{
    Reader& r = c.reader;
    if (r.end_of_file) return true;
    uint16_t count = c.io->read_source(r.buffer, block_size);
    if (count == transfer_failed || count > block_size) {
        set_error(c, error_reading_source);
        return false;
    }
    if (count == 0) {
        r.end_of_file = true;
        return true;
    }
    uint8_t start = uint8_t(block_size - count);
    if (start) __builtin_memmove(r.buffer + start, r.buffer, count);
    r.position = start;
    return true;
}


}  // namespace

bool prime_reader(Compilation& c)
{
    return read_block(c);
}

uint16_t next_character(Compilation& c, ReadMode mode)
{
    Reader& r = c.reader;
    for (;;) {
        if (r.end_of_file) return end_of_file_mark;
        if (mode == ReadMode::comment) {
            // Between expression keys only "{", TAB and line feeds matter:
            // pass over the rest of the block but its last character (whose
            // taking reads the next), the place and line count in registers.
            const uint8_t* at = r.buffer + r.position;
            const uint8_t* const last = r.buffer + (block_size - 1);
            uint16_t line = r.line;
            for (; at != last && *at != '{' && *at != tab; ++at)
                if (*at == line_feed) ++line;
            r.position = uint8_t(at - r.buffer);
            r.line = line;
        }
        uint8_t ch = r.buffer[r.position];
        bool tab_in_place = false;
        if (ch == tab) {
            // The TAB stays in place until its eighth blank has been given.
            if (r.tab_count) {
                --r.tab_count;
                ch = ' ';
                tab_in_place = true;
            } else {
                r.tab_count = tab_width;
                ch = 0;
            }
        } else if (ch == line_feed) {
            ++r.line;
            ch = 0;
        } else if (ch < first_printable || ch == del || ch == dropped_ff) {
            ch = 0;
        }
        if (ch && mode != ReadMode::text) ch = key_name_character(ch);
        if (!tab_in_place) {
            // Taking the block's last character reads the next block at once.
            if (r.position == block_size - 1) {
                if (!read_block(c)) return read_failed;
            } else {
                ++r.position;
            }
        }
        if (ch) return ch;
    }
}

}  // namespace keyquill::compiler
