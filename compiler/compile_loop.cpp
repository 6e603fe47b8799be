#include "common/data_file.hpp"
#include "compiler/body_run.hpp"
#include "compiler/compilation.hpp"

namespace keyquill::compiler {

namespace {

State fail(Compilation& c)
{
    report(c);
    return State::end;
}

State raise(Compilation& c, uint8_t error)
{
    set_error(c, error);
    return fail(c);
}

// Reports an error after which the compile goes on.
void raise_and_go_on(Compilation& c, uint8_t error)
{
    set_error(c, error);
    report(c);
}

State store(Compilation& c, KeyWord key, State next)
{
    return store_key_word(c, key) ? next : fail(c);
}

// An unknown or unclosed expression key in skipped text is no error at all.
State pass_over(Compilation& c, State state)
{
    --c.diagnostics.error_count;
    return state;
}

void take_macro_key_name(Compilation& c)
{
    __builtin_memcpy(c.loop.macro_key_name, c.scanner.expression_text,
                     sizeof c.loop.macro_key_name);
}

State keystroke(Compilation& c, KeyWord key)
{
    c.loop.body_empty = false;
    return store(c, key, State::macro_body);
}

// In the handlers below, key is 0 when the scan found no such name or no
// closing brace; the scanner's other failures never reach them.

// expect BREAK: the first expression key must be {BREAK}.
State expect_break(Compilation& c, KeyWord key)
{
    if (!key) return fail(c);
    return key == directive_break ? State::expect_break_value : raise(c, error_break);
}

// expect BREAK value: {ON} or {OFF}; anything else ends the compile.
State expect_break_value(Compilation& c, KeyWord key)
{
    if (!key) return fail(c);
    if (key != directive_on && key != directive_off) return raise(c, error_break);
    uint8_t options = key == directive_off ? data_file::option_break_off : 0;
    return store_byte(c, options) ? State::expect_option : fail(c);
}

// expect option: {MACROTOGGLE}; any other key means there is no toggle key.
State expect_option(Compilation& c, KeyWord key)
{
    if (!key) return fail(c);
    if (key == directive_macrotoggle) return State::expect_toggle_key;
    // No key word is FFFFh, so the missing toggle needs no table entry.
    return store(c, data_file::no_toggle,
                 key == directive_key ? State::expect_macro_key : State::between_macros);
}

// expect toggle key: a macro definable key; a wrong one leaves no toggle key.
State expect_toggle_key(Compilation& c, KeyWord key)
{
    if (!key) {
        report(c);
        return store(c, placeholder_key, State::between_macros);
    }
    if (!is_macro_definable(key)) {
        raise_and_go_on(c, error_toggle);
        return State::between_macros;
    }
    take_macro_key_name(c);
    enter_macro_key(c.macro_keys, key);
    return store(c, key, State::between_macros);
}

// between macros: only {KEY} counts; all else is comment.
State between_macros(Compilation& c, KeyWord key)
{
    if (!key) return pass_over(c, State::between_macros);
    return key == directive_key ? State::expect_macro_key : State::between_macros;
}

// expect macro key: any key is stored, a wrong or repeated one is reported.
State expect_macro_key(Compilation& c, KeyWord key)
{
    take_macro_key_name(c);
    if (!key) {
        report(c);
        return store(c, placeholder_key, State::expect_start);
    }
    if (!is_macro_definable(key)) raise_and_go_on(c, error_not_definable);
    if (macro_key_entered(c.macro_keys, key)) raise_and_go_on(c, error_redefinition);
    enter_macro_key(c.macro_keys, key);
    ++c.macro_keys.macros;
    return store(c, key, State::expect_start);
}

// expect START: everything before {START} is comment.
State expect_start(Compilation& c, KeyWord key)
{
    if (!key) return pass_over(c, State::expect_start);
    if (key != directive_start) return State::expect_start;
    c.loop.body_empty = true;
    return State::macro_body;
}

// macro body: keystrokes up to {STOP}; another directive ends the macro unfinished.
State macro_body(Compilation& c, KeyWord key)
{
    if (!key) {
        report(c);
        return keystroke(c, placeholder_key);
    }
    if (key == directive_stop) {
        if (c.loop.body_empty) return raise(c, error_empty_macro);
        return store(c, data_file::terminator, State::between_macros);
    }
    if (is_directive(key)) {
        raise_and_go_on(c, error_no_stop);
        return between_macros(c, key);
    }
    return keystroke(c, key);
}

State at_end_of_file(Compilation& c, State state)
{
    if (state == State::between_macros) {
        if (c.output.count < smallest_defining_output) raise(c, error_end_of_file);
        return State::end;
    }
    if (state == State::expect_start) raise_and_go_on(c, error_no_start);
    return raise(c, error_end_of_file);
}

State step(Compilation& c, State state)
{
    bool in_body = state == State::macro_body;
    if (in_body) take_body_run(c);
    uint16_t ch = next_character(c, in_body ? ReadMode::text : ReadMode::comment);
    if (ch == read_failed) return fail(c);
    if (ch == end_of_file_mark) return at_end_of_file(c, state);
    if (ch != '{') return in_body ? keystroke(c, character_key_word(uint8_t(ch))) : state;

    KeyWord key = scan_expression_key(c);
    if (!key) {
        uint8_t error = c.diagnostics.error;
        // A read failure, the end of the file or a damaged table end the compile.
        if (error != error_key_not_found && error != error_not_closed) return fail(c);
    }
    switch (state) {
    case State::expect_break: return expect_break(c, key);
    case State::expect_break_value: return expect_break_value(c, key);
    case State::expect_option: return expect_option(c, key);
    case State::expect_toggle_key: return expect_toggle_key(c, key);
    case State::between_macros: return between_macros(c, key);
    case State::expect_macro_key: return expect_macro_key(c, key);
    case State::expect_start: return expect_start(c, key);
    default: return macro_body(c, key);
    }
}

}  // namespace

void compile(Compilation& c)
{
    State state = State::expect_break;
    while (state != State::end) {
        c.loop.ended_in = state;
        state = step(c, state);
    }
}

}  // namespace keyquill::compiler
