// The command tail's rewriting, as MACRO.COM's early start-up does it
// (player/early/command_line.S): the host model the tests compare it with.
#include "player/model/command_tail.hpp"
#include <cstring>

namespace command_tail {

namespace {

constexpr uint8_t blank = ' ';

// Moves area[from..to] (inclusive) so that it starts at `at`.
void move(uint8_t* area, unsigned from, unsigned to, unsigned at)
{
    memmove(area + at, area + from, to - from + 1);
}

// The first position from `at` on, before `end`, whose character is (or,
// with want_blank false, is not) a blank; `end` if there is none.
unsigned find(const uint8_t* area, unsigned at, unsigned end, bool want_blank)
{
    while (at < end && (area[at] == blank) != want_blank) ++at;
    return at;
}

}  // namespace

uint8_t rewrite(uint8_t* area)
{
    const unsigned length = area[0];
    if (length < 2 || length > longest_text) return 0;
    unsigned cr = 1 + length;

    const unsigned first = find(area, data_name, cr, false);
    move(area, first, cr, data_name);
    cr -= first - data_name;

    unsigned end = find(area, data_name, cr, true);  // the blank after the data file name
    if (end == cr) return 0;

    const unsigned next = find(area, end + 1, cr, false);
    move(area, next, cr, end + 1);
    cr -= next - (end + 1);

    bool dotted = false;
    for (unsigned i = data_name; i < end; ++i) dotted |= area[i] == '.';
    if (!dotted) {
        move(area, end, cr, end + 4);
        // the builtin: a freestanding build would call memcpy and keep the
        // text as data where a 4-byte store does
        __builtin_memcpy(area + end, default_extension, 4);
        end += 4;
        cr += 4;
    }
    area[end] = 0;
    area[0] = uint8_t(cr - 1);
    // Only blanks followed the name: the second word is missing.
    if (end + 1 == cr || area[end + 1] == blank) return 0;
    return uint8_t(end + 1);
}

uint8_t next_word(const uint8_t* area, uint8_t at)
{
    const unsigned cr = area[0] + 1u;
    const unsigned next = find(area, find(area, at, cr, true), cr, false);
    return next == cr ? 0 : uint8_t(next);
}

Line split_line(uint8_t* area)
{
    Line line;
    uint8_t program = rewrite(area);
    if (program != 0 && enhanced_switch(area + program)) {
        line.enhanced = true;
        program = next_word(area, program);
    }
    if (program == 0) return line;
    line.accepted = true;
    line.program = program;
    line.resident = resident_switch(area + program);
    line.child_tail = split_program(area, program);
    return line;
}

uint8_t split_program(uint8_t* area, uint8_t program)
{
    const unsigned cr = area[0] + 1u;
    const unsigned end = find(area, program, cr, true);
    if (end == cr) {
        area[cr] = 0;
        area[cr + 1] = 0;
        area[cr + 2] = '\r';
        return uint8_t(cr + 1);
    }
    move(area, end, cr, end + 2);
    area[end] = 0;
    area[end + 1] = uint8_t(cr - end);
    return uint8_t(end + 1);
}

}  // namespace command_tail
