// The source text that yields a key word: the compiler's one naming
// (compiler/key_names.hpp) with braces, as strings.
#pragma once
#include <string>
#include "common/key_word.hpp"

namespace keyquill::tools {

// "{NAME}" of the expression key that yields `key` (of aliases the last in
// table order, the everyday one: ENTER, BELL); empty when no name does or
// when `key` is a directive code.
std::string key_name_text(KeyWord key);

// What stands for `key` in a macro body: the character itself when the
// character table gives it `key` (a "{" never: it opens a name), otherwise
// key_name_text. Empty when nothing in a source yields `key`.
std::string keystroke_text(KeyWord key);

}  // namespace keyquill::tools
