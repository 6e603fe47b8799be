// The key word: a keystroke as the BIOS keyboard service returns it, scan
// code in the high byte, ASCII code in the low byte. Files hold it low byte
// first. Freestanding: the DOS images use these helpers too.
#pragma once
#include <cstdint>

namespace keyquill {

using KeyWord = uint16_t;

constexpr KeyWord make_key_word(uint8_t scan, uint8_t ascii)
{
    return KeyWord(scan << 8 | ascii);
}
constexpr uint8_t scan_of(KeyWord key) { return uint8_t(key >> 8); }
constexpr uint8_t ascii_of(KeyWord key) { return uint8_t(key); }

// Scan bytes F9h to FFh are the compiler's directive codes; no keystroke has them.
inline constexpr uint8_t first_directive_scan = 0xF9;
// The player looks up only keystrokes with an ASCII code up to this one.
inline constexpr uint8_t last_macro_ascii = 0x1B;

constexpr bool is_directive(KeyWord key)
{
    return scan_of(key) >= first_directive_scan;
}

// Only such a key may be a macro key or the toggle key.
constexpr bool is_macro_definable(KeyWord key)
{
    return ascii_of(key) <= last_macro_ascii && !is_directive(key);
}

}  // namespace keyquill
