// Host-side listings of the compiler's tables, for the manual's appendices
// and for tests: the same constant data the compiler reads.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::compiler {

struct ExpressionKeyEntry {
    const char* name;  // the whole name, NUL-terminated; lives as long as the program
    uint8_t key_number;
    KeyWord key_word;
    bool directive;
    bool macro_definable;
};

// Entry `index` (0 to expression_key_count - 1) in table order.
ExpressionKeyEntry expression_key_entry(uint8_t index);

}  // namespace keyquill::compiler
