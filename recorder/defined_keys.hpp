// The keys an existing source defines already, found while it is copied:
// the expression key after each {KEY} and after {MACROTOGGLE}. Names are
// read as the compiler's key-name mode reads them (blanks, underscores and
// small letters allowed); a body's text is not told from a comment's, which
// only matters for a "{KEY}" written inside a body. Freestanding.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::recorder {

inline constexpr uint8_t defined_keys_room = 135;  // the compiler's macro key table
inline constexpr uint8_t name_room = 16;
// The names after which the next name is a defined key.
inline constexpr char key_directive[] = "KEY";
inline constexpr char toggle_directive[] = "MACROTOGGLE";

struct DefinedKeys {
    KeyWord keys[defined_keys_room];
    uint8_t count;
    char name[name_room];
    uint8_t name_length;
    bool in_braces;
    bool key_follows;  // the last name was KEY or MACROTOGGLE
};

void start_defined_keys(DefinedKeys& d);
void take_source_byte(DefinedKeys& d, uint8_t byte);

}  // namespace keyquill::recorder
