// The one rule for a key word read with INT 16h function 10h: the word
// function 0 gives for the same key, the form a key is known by (a macro
// key, a recorded key). As DOSBox's and DOSBox-X's BIOSes give them
// (tests/support/stored_keys.hpp):
//   a grey key (scan not 0, ASCII E0h): ASCII 00h     grey Home 47E0h -> 4700h
//   the keypad's Enter and Ctrl-Enter (scan E0h, ASCII 0Dh, 0Ah): the main
//     Enter's scan code 1Ch                           E00Dh -> 1C0Dh, E00Ah -> 1C0Ah
//   the keypad's slash (scan E0h, ASCII 2Fh): the main slash's 35h
//                                                     E02Fh -> 352Fh
//   every other word as it is.
// Function 0 skips the keys only the enhanced keyboard has (scan above
// 84h, as Ctrl-grey Up 8DE0h, and those stored with ASCII F0h, as Alt-[
// 1AF0h, which 10h gives as 1A00h); the rule gives them the form function
// 0 would give if it knew them. An F0h ASCII byte (scan not 0) that does
// reach the rule, from a BIOS that gives it as stored, becomes 00h: the
// key word the BIOSes seen give for the same key.
// Words no key gives are decided as the player's stretch decides them:
// scan E0h with any other control code counts as the keypad's Enter, E0E0h
// as a grey key, E0F0h as an F0h word (the recorder and the BIOSes' own
// function 0 give every scan E0h word but the keypad Enter's two scan 35h;
// no key reaches the difference).
// Freestanding: the filter model uses it; the tests hold the player's
// stretch, the recorder's hook and two real BIOSes to it.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill {

constexpr KeyWord function_0_form(KeyWord word_from_10h)
{
    constexpr uint8_t grey_ascii = 0xE0, enhanced_only_ascii = 0xF0, keypad_scan = 0xE0;
    constexpr uint8_t main_enter_scan = 0x1C, main_slash_scan = 0x35;
    // of the keypad's two keys a control code is Enter's, a character the slash's
    constexpr uint8_t first_character = 0x20;
    const uint8_t scan = scan_of(word_from_10h), ascii = ascii_of(word_from_10h);
    if (scan != 0 && (ascii == grey_ascii || ascii == enhanced_only_ascii)) return make_key_word(scan, 0);
    if (scan == keypad_scan) return make_key_word(ascii < first_character ? main_enter_scan : main_slash_scan, ascii);
    return word_from_10h;
}

}  // namespace keyquill
