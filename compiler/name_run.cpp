/*
 * Copies key-name characters straight from the read buffer, then stores position and line back so
 * that the scanner resumes at the first character not taken.
 */
#include "compiler/name_run.hpp"
#include "compiler/compilation.hpp"

namespace keyquill::compiler {

uint8_t take_name_run(Compilation& c, char* text, uint8_t length)
{
    Reader& r = c.reader;
    if (r.end_of_file || r.tab_count != tab_width) return length;
    const uint8_t* in = r.buffer + r.position;
    // Stopping at the last byte keeps the position inside the block.
    const uint8_t* const last = r.buffer + (block_size - 1);
    uint16_t line = r.line;
    // A TAB vanishes whole in key-name mode: it is no name character.
    for (; in != last && length < expression_text_limit - 1; ++in) {
        uint8_t ch = *in;
        if (ch == '}') break;
        // A line feed is counted but not stored, so a name can continue across lines.
        if (ch == '\n') ++line;
        else if (uint8_t name = key_name_character(ch)) text[length++] = char(name);
    }
    r.position = uint8_t(in - r.buffer);
    r.line = line;
    return length;
}

}  // namespace keyquill::compiler
