// The compile loop: a state machine over the whole source, in one pass,
// that checks every definition and stores the data file's bytes.
#pragma once
#include <cstdint>
#include "compiler/scanner.hpp"

namespace keyquill::compiler {

struct Compilation;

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
