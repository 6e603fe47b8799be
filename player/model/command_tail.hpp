// Rewriting the command tail in place: the data file name (with ".KEY"
// added when it has no "."), the program name and the child command tail,
// each ended by a zero byte. Positions are indexes into the tail area, 0
// being the length byte at 80h. The rewriting grows the text by up to 6
// bytes, so the area holds 128 + 6 bytes (on DOS those 6 are the image's
// first bytes, the start-up jump and the banner's head, both dead by then).
#pragma once
#include <cstdint>

namespace command_tail {

inline constexpr uint8_t area_size = 128 + 6;
inline constexpr uint8_t data_name = 2;     // the first character is never part of a name
inline constexpr uint8_t longest_text = 126;  // the CR must lie inside the 128 bytes
inline constexpr char default_extension[] = ".KEY";

// Leaves the data file name at data_name, zero-terminated; returns the
// position of the second word, or 0 when the line lacks two words.
uint8_t rewrite(uint8_t* area);

// Ends the program name (the word at `program`) with a zero byte and builds
// the child command tail (length byte, text, CR) behind it; returns the
// position of that length byte.
uint8_t split_program(uint8_t* area, uint8_t program);

// The position of the word after the one at `at`, or 0 when only blanks
// (or nothing) follow it.
uint8_t next_word(const uint8_t* area, uint8_t at);

// "/E" or "/e" at the head of the word right after the data file name
// turns on the enhanced-keyboard switch; the word after it then stands in
// for the second word.
constexpr bool enhanced_switch(const uint8_t* word)
{
    return word[0] == '/' && (word[1] | 0x20) == 'e';
}

// "/D" or "/d" at the head of the second word asks for resident mode.
constexpr bool resident_switch(const uint8_t* word)
{
    return word[0] == '/' && (word[1] | 0x20) == 'd';
}

// What start-up makes of the whole line, in its order: the rewrite, the
// enhanced-keyboard switch handing the second word's place on, the
// resident switch, the program name and the child command tail.
struct Line {
    bool accepted = false;  // false: "Bad parameters."
    bool enhanced = false, resident = false;
    uint8_t program = 0;     // the program name's position (or the resident switch's)
    uint8_t child_tail = 0;  // the child command tail's length byte
};
Line split_line(uint8_t* area);

}  // namespace command_tail
