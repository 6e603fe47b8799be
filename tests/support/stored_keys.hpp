// The key words a real BIOS stores for keys pressed on its keyboard, and
// what INT 16h functions 10h and 0 give for each: seen alike in DOSBox-X
// (tests/dosbox_x/test_bios_key_words*.js press them, machine=cga and the
// default machine, and hold it to this table) and in DOSBox 0.74 (pressed
// once under Xvfb; DOSBox takes no keys headless). NumLock is off. Alt with
// Enter or Tab stores nothing in either. `form` is the rule's
// (player/model/function_0_form.hpp), written out: where function 0 gives
// the key, it gives that form.
#pragma once
#include <cstdint>
#include <vector>
#include "common/key_word.hpp"

namespace test_support {

// Function 0 passes the key by: a key only the enhanced keyboard has.
inline constexpr uint16_t skipped_by_0 = 0xFFFF;

struct StoredKey {
    const char* modifier;  // "", "Shift", "Ctrl" or "Alt", held while the key goes down and up
    const char* key;       // the key as tests/dosbox_x/bios_key_words.js presses it
    uint16_t stored;       // in the BIOS's buffer
    uint16_t from_10h;
    uint16_t from_0;       // or skipped_by_0
    uint16_t form;
};

inline constexpr StoredKey stored_keys[] = {
    // ordinary keys, for comparison
    {"", "A", 0x1E61, 0x1E61, 0x1E61, 0x1E61},
    {"", "Enter", 0x1C0D, 0x1C0D, 0x1C0D, 0x1C0D},
    {"", "Esc", 0x011B, 0x011B, 0x011B, 0x011B},
    {"", "F1", 0x3B00, 0x3B00, 0x3B00, 0x3B00},
    {"", "F11", 0x8500, 0x8500, skipped_by_0, 0x8500},
    {"Shift", "Tab", 0x0F00, 0x0F00, 0x0F00, 0x0F00},
    {"Ctrl", "Tab", 0x9400, 0x9400, skipped_by_0, 0x9400},
    {"", "keypad 8", 0x4800, 0x4800, 0x4800, 0x4800},
    {"Alt", "keypad 5", 0x0005, 0x0005, 0x0005, 0x0005},  // the character 05h, typed on the keypad
    // the grey cursor and edit keys
    {"", "Insert", 0x52E0, 0x52E0, 0x5200, 0x5200},
    {"Ctrl", "Insert", 0x92E0, 0x92E0, skipped_by_0, 0x9200},
    {"Alt", "Insert", 0xA200, 0xA200, skipped_by_0, 0xA200},
    {"", "Delete", 0x53E0, 0x53E0, 0x5300, 0x5300},
    {"Ctrl", "Delete", 0x93E0, 0x93E0, skipped_by_0, 0x9300},
    {"Alt", "Delete", 0xA300, 0xA300, skipped_by_0, 0xA300},
    {"", "Home", 0x47E0, 0x47E0, 0x4700, 0x4700},
    {"Ctrl", "Home", 0x77E0, 0x77E0, 0x7700, 0x7700},
    {"Alt", "Home", 0x9700, 0x9700, skipped_by_0, 0x9700},
    {"", "End", 0x4FE0, 0x4FE0, 0x4F00, 0x4F00},
    {"Ctrl", "End", 0x75E0, 0x75E0, 0x7500, 0x7500},
    {"Alt", "End", 0x9F00, 0x9F00, skipped_by_0, 0x9F00},
    {"", "PgUp", 0x49E0, 0x49E0, 0x4900, 0x4900},
    {"Ctrl", "PgUp", 0x84E0, 0x84E0, 0x8400, 0x8400},
    {"Alt", "PgUp", 0x9900, 0x9900, skipped_by_0, 0x9900},
    {"", "PgDn", 0x51E0, 0x51E0, 0x5100, 0x5100},
    {"Ctrl", "PgDn", 0x76E0, 0x76E0, 0x7600, 0x7600},
    {"Alt", "PgDn", 0xA100, 0xA100, skipped_by_0, 0xA100},
    {"", "Up", 0x48E0, 0x48E0, 0x4800, 0x4800},
    {"Ctrl", "Up", 0x8DE0, 0x8DE0, skipped_by_0, 0x8D00},
    {"Alt", "Up", 0x9800, 0x9800, skipped_by_0, 0x9800},
    {"", "Down", 0x50E0, 0x50E0, 0x5000, 0x5000},
    {"Ctrl", "Down", 0x91E0, 0x91E0, skipped_by_0, 0x9100},
    {"Alt", "Down", 0xA000, 0xA000, skipped_by_0, 0xA000},
    {"", "Left", 0x4BE0, 0x4BE0, 0x4B00, 0x4B00},
    {"Ctrl", "Left", 0x73E0, 0x73E0, 0x7300, 0x7300},
    {"Alt", "Left", 0x9B00, 0x9B00, skipped_by_0, 0x9B00},
    {"", "Right", 0x4DE0, 0x4DE0, 0x4D00, 0x4D00},
    {"Ctrl", "Right", 0x74E0, 0x74E0, 0x7400, 0x7400},
    {"Alt", "Right", 0x9D00, 0x9D00, skipped_by_0, 0x9D00},
    // the keypad's Enter and slash
    {"", "keypad Enter", 0xE00D, 0xE00D, 0x1C0D, 0x1C0D},
    {"Ctrl", "keypad Enter", 0xE00A, 0xE00A, 0x1C0A, 0x1C0A},
    {"Alt", "keypad Enter", 0xA600, 0xA600, skipped_by_0, 0xA600},
    {"", "keypad /", 0xE02F, 0xE02F, 0x352F, 0x352F},
    {"Ctrl", "keypad /", 0x9500, 0x9500, skipped_by_0, 0x9500},
    {"Alt", "keypad /", 0xA400, 0xA400, skipped_by_0, 0xA400},
    // stored with ASCII F0h: 10h gives 00h, function 0 passes them by
    {"Alt", "[", 0x1AF0, 0x1A00, skipped_by_0, 0x1A00},
    {"Alt", "]", 0x1BF0, 0x1B00, skipped_by_0, 0x1B00},
    {"Alt", ";", 0x27F0, 0x2700, skipped_by_0, 0x2700},
    {"Alt", "'", 0x28F0, 0x2800, skipped_by_0, 0x2800},
    {"Alt", "`", 0x29F0, 0x2900, skipped_by_0, 0x2900},
    {"Alt", "\\", 0x2BF0, 0x2B00, skipped_by_0, 0x2B00},
    {"Alt", ",", 0x33F0, 0x3300, skipped_by_0, 0x3300},
    {"Alt", ".", 0x34F0, 0x3400, skipped_by_0, 0x3400},
    {"Alt", "/", 0x35F0, 0x3500, skipped_by_0, 0x3500},
    {"Alt", "Esc", 0x01F0, 0x0100, skipped_by_0, 0x0100},
    {"Alt", "Backspace", 0x0EF0, 0x0E00, skipped_by_0, 0x0E00},
    {"Alt", "keypad *", 0x37F0, 0x3700, skipped_by_0, 0x3700},
    {"Alt", "keypad -", 0x4AF0, 0x4A00, skipped_by_0, 0x4A00},
    {"Alt", "keypad +", 0x4EF0, 0x4E00, skipped_by_0, 0x4E00},
    {"", "keypad 5", 0x4CF0, 0x4C00, skipped_by_0, 0x4C00},
};

// A macro on each form of the table that can be a macro key (ASCII up to
// 1Bh), forms shared by two keys once: each plays one word of its own, of
// a scan code no key has (F8h), so the word read tells which one played.
struct FormMacro {
    uint16_t form, played;
};

inline std::vector<FormMacro> form_macros()
{
    std::vector<FormMacro> macros;
    for (const StoredKey& k : stored_keys) {
        bool seen = false;
        for (const FormMacro& m : macros) seen = seen || m.form == k.form;
        if (!seen && keyquill::is_macro_definable(k.form))
            macros.push_back({k.form, uint16_t(0xF800 + macros.size())});
    }
    return macros;
}

// The word a macro of form_macros() plays for `form`, or 0 when none is declared.
inline uint16_t played_for(const std::vector<FormMacro>& macros, uint16_t form)
{
    for (const FormMacro& m : macros)
        if (m.form == form) return m.played;
    return 0;
}

}  // namespace test_support
