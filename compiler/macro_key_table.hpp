// The macro key table: the toggle key and every macro key defined, for the
// redefinition check.
//
// A key met again is not entered a second time: it adds nothing to the
// check. So the table never holds more than the 161 key words the scanner
// can yield, however many definitions the source holds, and nothing is ever
// written beyond it. The number of definitions is counted on its own.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"
#include "compiler/vocabulary.hpp"

namespace keyquill::compiler {

struct MacroKeyTable {
    KeyWord keys[key_number_count];
    uint8_t entries;
    uint16_t macros;  // definitions whose macro key was read: the driver's "macro(s) defined"
};

inline bool macro_key_entered(const MacroKeyTable& table, KeyWord key)
{
    for (uint8_t i = 0; i < table.entries; ++i)
        if (table.keys[i] == key) return true;
    return false;
}

// Only a key word the scanner yielded may be entered; each appears once.
inline void enter_macro_key(MacroKeyTable& table, KeyWord key)
{
    if (!macro_key_entered(table, key) && table.entries < key_number_count)
        table.keys[table.entries++] = key;
}

}  // namespace keyquill::compiler
