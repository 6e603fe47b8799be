// What stands for a recorded key word in a macro body, for the recorder's
// writer: the compiler's one naming (compiler/key_names.hpp) in the forms
// the writer takes. Freestanding; RECORD.COM's key_names.S is its assembly.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::recorder {

// The name of the expression key that yields `key`, without braces: of
// aliases the last in table order (ENTER, BELL). nullptr when no character
// expression key yields it. The text lives until the next call.
const char* key_name(KeyWord key);

// The key word of a character expression key's name (capitals, no braces,
// `length` characters); 0 when the name is none or a directive.
KeyWord named_key_word(const char* name, uint8_t length);

// The key words a macro can be named with, in key number order: macro
// definable, and with a name a source can hold. `keys` holds
// compiler::key_number_count; returns how many were stored.
uint8_t list_macro_keys(KeyWord* keys);

enum class BodyForm : uint8_t {
    character,     // the character itself: the character table gives it this key word
    name,          // {NAME}
    other_layout,  // the character, though the table gives it another scan code
    left_out,      // neither a name nor a character
};

BodyForm body_form(KeyWord key);

}  // namespace keyquill::recorder
