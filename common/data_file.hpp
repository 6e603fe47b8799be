// Layout of the data file (.KEY), the one contract between compiler and
// player: options byte, toggle key word, then the macro declarations
// (macro key word, one or more key words, a 0000h terminator). No signature,
// no end marker: the size alone gives the extent.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::data_file {

inline constexpr uint8_t options_offset = 0;
inline constexpr uint8_t toggle_offset = 1;
inline constexpr uint8_t head_size = 3;  // where the declaration region starts

// Options byte bits. The compiler writes only bit 0; the player acts on both.
inline constexpr uint8_t option_break_off = 0x01;
inline constexpr uint8_t option_stay_resident = 0x02;

// Toggle key word of a file without {MACROTOGGLE}: no keystroke produces it.
inline constexpr KeyWord no_toggle = 0xFFFF;
inline constexpr KeyWord terminator = 0x0000;

// One macro of one keystroke; and the largest file, since the compiler
// refuses a 65,535th byte and every complete file has an odd size.
inline constexpr uint32_t smallest_size = 9;
inline constexpr uint32_t largest_size = 65533;

// Bytes of one declaration holding `keystrokes` key words.
constexpr uint32_t declaration_size(uint32_t keystrokes)
{
    return 2 + 2 * keystrokes + 2;
}

constexpr KeyWord word_at(const uint8_t* bytes, uint32_t offset)
{
    return make_key_word(bytes[offset + 1], bytes[offset]);
}

}  // namespace keyquill::data_file
