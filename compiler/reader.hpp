// Source reader: hands out the source file's characters one at a time,
// dropping control characters, expanding TABs and counting lines.
#pragma once
#include <cstdint>

namespace keyquill::compiler {

struct Compilation;

enum class ReadMode : uint8_t {
    text,      // macro bodies: every printable character as it stands
    key_name,  // expression keys: name characters and braces, letters upper-cased
    comment,   // outside macro bodies: only the "{" that opens an expression key
};

inline constexpr uint16_t block_size = 256;
inline constexpr uint8_t tab_width = 8;
// Returned at the end of the file; a byte FFh of the file is always dropped.
inline constexpr uint16_t end_of_file_mark = 0xFF;
// Returned when a block read fails; the character that was due is lost.
inline constexpr uint16_t read_failed = 0x100;

struct Reader {
    // A short block lies at the buffer's end, so the last character of every
    // block is at place 255 and one rule decides when to read the next.
    uint8_t buffer[block_size];
    uint8_t position;
    bool end_of_file;
    uint8_t tab_count;  // blanks the current TAB still owes; tab_width when none
    uint16_t line;      // one more than the line feeds taken; wraps
};

// Name characters survive key-name mode: * + , - . / digits = A-Z [ \ ] a-z {
// and }; small letters come out as capitals; all else is 0.
inline uint8_t key_name_character(uint8_t ch)
{
    if ((ch >= 0x2A && ch <= 0x39) || ch == '=' || (ch >= 'A' && ch <= ']') || ch == '{' ||
        ch == '}')
        return ch;
    if (ch >= 'a' && ch <= 'z') return uint8_t(ch - 0x20);
    return 0;
}

// Reads the first block. False after setting "Error reading source file.".
bool prime_reader(Compilation& c);

// The next character, end_of_file_mark, or read_failed.
uint16_t next_character(Compilation& c, ReadMode mode);

}  // namespace keyquill::compiler
