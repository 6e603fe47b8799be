// The compile loop: a state machine over the whole source, in one pass,
// that checks every definition and stores the data file's bytes.
#pragma once
#include <cstdint>
#include "compiler/scanner.hpp"

namespace keyquill::compiler {

struct Compilation;

// The options byte, the toggle key word, and one macro key word with a key
// word after it: less than this at the end of the source defines nothing.
inline constexpr uint16_t smallest_defining_output = 7;
// Stored where a key could not be scanned; the data file is deleted anyway.
inline constexpr KeyWord placeholder_key = 0xFFFF;

enum class State : uint8_t {
    expect_break = 1,
    expect_break_value,
    expect_option,
    expect_toggle_key,
    between_macros,
    expect_macro_key,
    expect_start,
    macro_body,
    end,  // the loop has returned; `ended_in` tells where
};

struct CompileLoop {
    char macro_key_name[expression_text_limit + 1];
    bool body_empty;
    State ended_in;  // the state the loop was in when it returned
};

// Runs until the source is used up or an error ends the compile. Every error
// it met has been reported, except those it passes over by design.
void compile(Compilation& c);

}  // namespace keyquill::compiler
