// Expression key scanner: reads the rest of an expression key after its
// "{" and looks its name up in the expression key table.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::compiler {

struct Compilation;

// Sixteen name characters without a "}" are "Expression not closed:".
inline constexpr uint8_t expression_text_limit = 16;

struct Scanner {
    char expression_text[expression_text_limit + 1];  // as key-name mode delivered it
};

// The key word of the expression key (a directive code for a directive),
// or 0 on failure (no key word is 0): the error number is set and counted.
KeyWord scan_expression_key(Compilation& c);

// The lookup step on its own, over a table in the expression key table's form.
KeyWord look_up_expression_key(Compilation& c, const uint8_t* table);

}  // namespace keyquill::compiler
