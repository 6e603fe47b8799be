// The rewriting done before the data file is opened.
#include "player/startup/command_tail.hpp"
#include <cstring>

namespace command_tail {

namespace {

constexpr uint8_t blank = ' ';

// Moves area[from..to] (inclusive) so that it starts at `at`.
void move(uint8_t* area, uint8_t from, uint8_t to, uint8_t at)
{
    memmove(area + at, area + from, size_t(to - from + 1));
}

}  // namespace

uint8_t rewrite(uint8_t* area)
{
    const uint8_t length = area[0];
    if (length < 2 || length > longest_text) return 0;
    uint8_t cr = uint8_t(1 + length);

    uint8_t first = data_name;
    while (first < cr && area[first] == blank) ++first;
    if (first != data_name) {
        move(area, first, cr, data_name);
        cr = uint8_t(cr - (first - data_name));
    }

    uint8_t end = data_name;  // the blank after the data file name
    while (end < cr && area[end] != blank) ++end;
    if (end == cr) return 0;

    uint8_t next = uint8_t(end + 1);
    while (next < cr && area[next] == blank) ++next;
    if (next > end + 1) {
        move(area, next, cr, uint8_t(end + 1));
        cr = uint8_t(cr - (next - end - 1));
    }

    bool dotted = false;
    for (uint8_t i = end; i > data_name;)
        if (area[--i] == '.') dotted = true;
    if (!dotted) {
        move(area, end, cr, uint8_t(end + 4));
        for (uint8_t i = 0; i < 4; ++i) area[end + i] = uint8_t(default_extension[i]);
        end = uint8_t(end + 4);
        cr = uint8_t(cr + 4);
    }
    area[end] = 0;
    area[0] = uint8_t(cr - 1);
    // Only blanks followed the name: the second word is missing.
    if (end + 1 == cr || area[end + 1] == blank) return 0;
    return uint8_t(end + 1);
}

uint8_t split_program(uint8_t* area, uint8_t program)
{
    const uint8_t cr = uint8_t(area[0] + 1);
    uint8_t end = program;
    while (end < cr && area[end] != blank) ++end;
    if (end == cr) {
        area[cr] = 0;
        area[cr + 1] = 0;
        area[cr + 2] = '\r';
        return uint8_t(cr + 1);
    }
    move(area, end, cr, uint8_t(end + 2));
    area[end] = 0;
    area[end + 1] = uint8_t(cr - end);
    return uint8_t(end + 1);
}

}  // namespace command_tail
