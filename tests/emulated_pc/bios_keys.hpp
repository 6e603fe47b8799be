// The key word a BIOS keyboard read or check gives for a key word in its
// buffer. The enhanced functions (10h, 11h) give every key, an F0h ASCII
// byte as 00h; functions 0 and 1 give the 84-key keyboard's forms: a grey
// key's E0h ASCII byte as 00h, the keypad's Enter and slash (scan E0h)
// with the main keys' scan codes, and nothing for the keys only the
// enhanced functions know (scan above 84h, or ASCII F0h), which they skip.
// So DOSBox 0.74's and DOSBox-X's BIOSes answer for the keys pressed on
// them (tests/support/stored_keys.hpp; tests/dosbox_x/bios_key_words.js
// holds DOSBox-X to it). This is the BIOS's own conversion of any buffer
// word, a word stored with 05h as well, not the function-0 rule of
// player/model/function_0_form.hpp: it agrees with the rule on every key,
// but gives scan E0h with any code but 0Dh and 0Ah the slash's 35h.
// Shared by the emulated PC's BIOS and the differential test's model of it.
#pragma once
#include <cstdint>
#include <optional>

namespace machine {

inline std::optional<uint16_t> key_as_given(uint16_t key, bool enhanced_function)
{
    const uint8_t scan = uint8_t(key >> 8), ascii = uint8_t(key);
    if (enhanced_function) return ascii == 0xF0 && scan ? uint16_t(key & 0xFF00) : key;
    if (scan == 0xE0) return uint16_t((ascii == 0x0D || ascii == 0x0A ? 0x1C00 : 0x3500) | ascii);
    if (scan > 0x84 || (ascii == 0xF0 && scan)) return std::nullopt;
    if (ascii == 0xE0 && scan) return uint16_t(key & 0xFF00);
    return key;
}

}  // namespace machine
