/*
 * Copies plain body characters from the read buffer to the output buffer as key words, low byte
 * first. It works on local pointers and writes fill, count, position and line back at the end, so
 * the compile loop's next read carries on exactly where the run stopped.
 */
#include "compiler/body_run.hpp"
#include <algorithm>
#include "compiler/compilation.hpp"

namespace keyquill::compiler {

void take_body_run(Compilation& c)
{
    Reader& r = c.reader;
    if (r.end_of_file || r.tab_count != tab_width) return;
    Output& out = c.output;
    // The room before the output buffer must be written or the limit is reached.
    unsigned room = std::min<unsigned>(output_limit - out.count, output_buffer_size - out.fill);
    uint8_t* const start = out.buffer + out.fill;
    uint8_t* const end = start + room;
    uint8_t* to = start;
    const uint8_t* in = r.buffer + r.position;
    const uint8_t* const last = r.buffer + (block_size - 1);
    uint16_t line = r.line;
    for (; in != last; ++in) {
        uint8_t ch = *in;
        if (ch == '{') break;
        unsigned keys = 1;
        if (ch == '\t') {
            ch = ' ';
            keys = tab_width;
        } else if (ch < 0x1C || ch == 0x7F || ch == 0xFF) {
            // Dropped by text mode; a line feed counts a line.
            if (ch == '\n') ++line;
            continue;
        }
        // A TAB goes in whole or not at all: when room is short it stays unread, and the ordinary
        // path expands it.
        if (unsigned(end - to) < 2 * keys) break;
        KeyWord key = character_key_word(ch);
        do {
            *to++ = ascii_of(key);
            *to++ = scan_of(key);
        } while (--keys);
    }
    unsigned stored = unsigned(to - start);
    // Dropped characters alone store nothing, so such a body still counts as empty at {STOP}.
    if (stored) c.loop.body_empty = false;
    out.fill = uint8_t(out.fill + stored);
    out.count = uint16_t(out.count + stored);
    r.position = uint8_t(in - r.buffer);
    r.line = line;
}

}  // namespace keyquill::compiler
