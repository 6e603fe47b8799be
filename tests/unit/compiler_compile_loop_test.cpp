// The compile loop: the worked examples byte for byte, every state's
// transitions and the errors of each state with their exact reports.
#include <gtest/gtest.h>
#include <optional>
#include "common/data_file_check.hpp"
#include "compiler/vocabulary_listing.hpp"
#include "compiler_test_io.hpp"

namespace {

using namespace compiler_test;
namespace df = keyquill::data_file;

// Takes ints so that the tables can list plain hex numbers without casts; a value above 255 would
// lose its high bits silently. An empty list gives an empty vector, which as a row's data means
// that nothing may have been written.
std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(uint8_t(b));
    return v;
}

// A source text and everything its compile must leave behind. The rows are built from the block_
// helpers and the constants below, so that a report's wording stands in one place.
struct CompileCase {
    const char* name;
    std::string source;
    // Compared as a whole, so an extra, missing or misplaced report fails the row; a clean compile
    // must print nothing.
    std::string console;                        // every report, in order
    // Some errors let the compile go on, so a row can expect several:
    // unknown_macro_key_is_stored_and_named has 3, for the unknown key, the {START} never found
    // and the end of the file.
    uint16_t errors;
    // The state in which the loop stopped. Clean sources end in between_macros; an error that ends
    // the compile leaves the state it struck in, as an empty macro leaves macro_body.
    State ended_in;
    // Two empty forms differ here: {} leaves the data unchecked, while bytes({}) demands an empty
    // data file.
    std::optional<std::vector<uint8_t>> data;   // the data file, when it matters
};

// Only the first line of the block: the rows add the expression's name and the line number through
// block_name_and_line.
const std::string not_found = "Expression key not found:";
const std::string eof_unexpected = block_fatal("End of file encounter unexpected.");
// Expected in two states: when the first known key is not {BREAK}, and when {BREAK} is followed by
// a key other than {ON} or {OFF}.
const std::string break_not_set = block_fatal("{BREAK} not defined or invalidly set.");
// The least a source needs to get past the first two states. It stores the option byte 00, so rows
// that begin with it can go straight to the part they test.
const std::string head = "{BREAK}={ON}";
// The file for F1 typing "a" with break on and no toggle key: option byte 00, FF FF for the
// toggle, 00 3B for F1, 61 1E for the keystroke, 00 00 for the end. Many rows compile to it, to
// show that what they add to the source leaves no trace.
const std::vector<uint8_t> f1_a = bytes({0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00});

// One fixture for two tables: WorkedExamples and Transitions both run through the single test body
// below.
class CompileLoop : public testing::TestWithParam<CompileCase> {};

TEST_P(CompileLoop, Row)
{
    const CompileCase& row = GetParam();
    // A fresh compiler state and console for the row, so nothing carries over from the row before.
    Source run(row.source);
    run.compile();
    EXPECT_EQ(run.io.console, row.console);
    EXPECT_EQ(run.errors(), row.errors);
    // The failure flag is kept apart from the error count, so the two are checked to agree.
    EXPECT_EQ(run.failed(), row.errors != 0);
    // Cast to int so that a mismatch prints as two numbers.
    EXPECT_EQ(int(run.ended_in()), int(row.ended_in));
    if (row.data) {
        // Compared as hex text, which shows the differing bytes directly when the row fails.
        EXPECT_EQ(hex(run.io.data), hex(*row.data));
    }
    // Applies to clean rows alone: after an error the file may be cut short or hold FF FF in place
    // of a key, which the check would not accept.
    if (!row.errors) {
        // What a clean compile leaves is a sound data file.
        df::Check check = df::check_data_file(run.io.data.data(), run.io.data.size());
        EXPECT_EQ(check.fault, df::Fault::none) << df::fault_name(check.fault) << " at " << check.offset;
        // The check counts macros by walking the finished bytes, the compiler while it writes
        // them; equal counts show that no macro was lost or split on the way.
        EXPECT_EQ(check.macro_count, run.macros());
    }
}

// The first row's 21 bytes are 1 for the options, 2 for the toggle, 2 for the key, 14 for seven
// keystrokes ("dir /w" and ENTER) and 2 for the end. The line breaks after {START} and before
// {STOP} add nothing, the blank in {ALT D} does not matter, and the words after it are passed over
// until {START}.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, CompileLoop, testing::Values(
    CompileCase{"six_lines_21_bytes",
        "{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n"
        "{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n", "", 0, State::between_macros,
        bytes({0x01, 0x00, 0x67, 0x00, 0x20, 0x64, 0x20, 0x69, 0x17, 0x72, 0x13, 0x20, 0x39,
               0x2F, 0x35, 0x77, 0x11, 0x0D, 0x1C, 0x00, 0x00})},
    CompileCase{"four_lines_15_bytes",
        "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n{KEY}={CTRLA}\r\n{START}dir{ENTER}{STOP}",
        "", 0, State::between_macros,
        bytes({0x01, 0x00, 0x71, 0x01, 0x1E, 0x64, 0x20, 0x69, 0x17, 0x72, 0x13, 0x0D, 0x1C, 0x00, 0x00})},
    CompileCase{"one_line_9_bytes", "{BREAK}={ON}{KEY}={F1}{START}a{STOP}", "", 0,
        State::between_macros, f1_a}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown toggle key, macro key or body key is stored as FF FF, but a toggle key that is known
// and not allowed stores nothing: in toggle_not_definable_goes_on the macro key 00 3B directly
// follows the option byte. In toggle_directive_uses_up_the_key {KEY} is taken as the toggle's
// value, so {F1}{START}a{STOP} is passed over and F2 is the first macro stored. A body cut off by
// the next {KEY} gets no 00 00. In a body a CR LF gives no keystroke, a TAB eight blanks.
INSTANTIATE_TEST_SUITE_P(Transitions, CompileLoop, testing::Values(
    // 1 expect BREAK
    CompileCase{"text_before_break_and_line_break_before_value",
        "any text = 1 2 3\r\n{BREAK}\r\n{ON}{KEY}{F1}{START}a{STOP}", "", 0, State::between_macros, f1_a},
    CompileCase{"first_key_not_break", "{KEY}{F1}{START}a{STOP}", break_not_set, 1, State::expect_break, bytes({})},
    CompileCase{"unknown_first_key", "{XYZ}", block_name_and_line(not_found, "XYZ", 1), 1, State::expect_break, {}},
    CompileCase{"empty_source", "", eof_unexpected, 1, State::expect_break, bytes({})},
    CompileCase{"no_brace_at_all", "just text\r\n", eof_unexpected, 1, State::expect_break, {}},
    // 2 expect BREAK value
    CompileCase{"break_off", "{BREAK}{OFF}{KEY}{F1}{START}a{STOP}", "", 0, State::between_macros,
        bytes({0x01, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00})},
    CompileCase{"break_set_to_a_key", "{BREAK}={F1}", break_not_set, 1, State::expect_break_value, {}},
    CompileCase{"break_value_unclosed", "{BREAK}={ONONONONONONONONON}",
        block_name_and_line("Expression not closed:", "ONONONONONONONON", 1), 1, State::expect_break_value, {}},
    CompileCase{"end_after_break", "{BREAK}", eof_unexpected, 1, State::expect_break_value, {}},
    // 3 expect option
    CompileCase{"only_break_setting", head, eof_unexpected, 1, State::expect_option, bytes({0x00})},
    CompileCase{"unknown_option", head + "\r\n{XYZ}", block_name_and_line(not_found, "XYZ", 2), 1,
        State::expect_option, {}},
    CompileCase{"other_key_takes_the_options_place", head + "{F5}{MACROTOGGLE}={F10}{KEY}{F1}{START}a{STOP}",
        "", 0, State::between_macros, f1_a},
    // 4 expect toggle key
    CompileCase{"only_the_two_settings", head + "{MACROTOGGLE}={F10}", eof_unexpected, 1, State::between_macros,
        bytes({0x00, 0x00, 0x44})},
    CompileCase{"end_before_toggle_key", head + "{MACROTOGGLE}", eof_unexpected, 1, State::expect_toggle_key, {}},
    CompileCase{"toggle_not_definable_goes_on", head + "{MACROTOGGLE}={NUMERIC1}{KEY}{F1}{START}a{STOP}",
        block_name_and_line("{MACROTOGGLE} cannot be set to:", "NUMERIC1", 1), 1, State::between_macros,
        bytes({0x00, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00})},
    CompileCase{"toggle_directive_uses_up_the_key", head + "{MACROTOGGLE}\r\n{KEY}{F1}{START}a{STOP}{KEY}{F2}{START}b{STOP}",
        block_name_and_line("{MACROTOGGLE} cannot be set to:", "KEY", 2), 1, State::between_macros,
        bytes({0x00, 0x00, 0x3C, 0x62, 0x30, 0x00, 0x00})},
    CompileCase{"toggle_unknown_stores_two_bytes", head + "{MACROTOGGLE}{XYZ}{KEY}{F1}{START}a{STOP}",
        block_name_and_line(not_found, "XYZ", 1), 1, State::between_macros, f1_a},
    CompileCase{"toggle_then_same_macro_key", head + "{MACROTOGGLE}={ALTF10}\r\n{KEY}={ALT F10}{START}a{STOP}",
        block_name_and_line("Macro Redefinition:", "ALTF10", 2), 1, State::between_macros, {}},
    // 5 between macros
    CompileCase{"unknown_keys_and_directives_between_macros_are_comment",
        head + "{F5}{XYZ}{abcdefghijklmnopqrs}{STOP}{START}{ON}{BREAK}{KEY}{F1}{START}a{STOP}{XYZ}{F2}{START}",
        "", 0, State::between_macros, f1_a},
    CompileCase{"end_inside_a_key_between_macros", head + "{KEY}{F1}{START}a{STOP}{XY", eof_unexpected, 1,
        State::between_macros, {}},
    // 6 expect macro key
    CompileCase{"end_before_macro_key", head + "{KEY}", eof_unexpected, 1, State::expect_macro_key, {}},
    CompileCase{"end_inside_macro_key", head + "{KEY}{F1", eof_unexpected, 1, State::expect_macro_key, {}},
    CompileCase{"unknown_macro_key_is_stored_and_named",
        head + "{KEY}{XYZ}", block_name_and_line(not_found, "XYZ", 1) +
            block_name_only("No {START} found for macro:", "XYZ") + eof_unexpected, 3,
        State::expect_start, bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF})},
    CompileCase{"directive_as_macro_key", head + "{KEY}{START}{START}a{STOP}",
        block_name_and_line("Macro cannot be defined with:", "START", 1), 1, State::between_macros,
        bytes({0x00, 0xFF, 0xFF, 0x00, 0xFE, 0x61, 0x1E, 0x00, 0x00})},
    CompileCase{"alias_is_the_same_key", head + "{KEY}{ENTER}{START}a{STOP}\r\n{KEY}{CR}{START}b{STOP}",
        block_name_and_line("Macro Redefinition:", "CR", 2), 1, State::between_macros, {}},
    CompileCase{"not_definable_twice", head + "{KEY}{ALT127}{START}a{STOP}{KEY}{ALT127}{START}b{STOP}",
        block_name_and_line("Macro cannot be defined with:", "ALT127", 1) +
            block_name_and_line("Macro cannot be defined with:", "ALT127", 1) +
            block_name_and_line("Macro Redefinition:", "ALT127", 1), 3, State::between_macros, {}},
    // 7 expect START
    CompileCase{"no_start_at_the_end", head + "{KEY}{F1} abc {STOP}",
        block_name_only("No {START} found for macro:", "F1") + eof_unexpected, 2, State::expect_start, {}},
    CompileCase{"start_search_skips_keys_and_unknowns", head + "{KEY}{F1}{KEY}{F2}{XYZ}{STOP}{START}a{STOP}",
        "", 0, State::between_macros, f1_a},
    CompileCase{"end_inside_a_key_before_start", head + "{KEY}{F1}{STA", eof_unexpected, 1, State::expect_start, {}},
    // 8 macro body
    CompileCase{"empty_macro_ends_the_compile", head + "{KEY}{F1}{START}{STOP}{XYZ}{KEY}{F1}",
        block_name_and_cancel("Empty macro defined:", "F1"), 1, State::macro_body, {}},
    CompileCase{"unknown_key_in_body_is_reported_and_not_empty", head + "{KEY}{F1}{START}{XYZ}{STOP}",
        block_name_and_line(not_found, "XYZ", 1), 1, State::between_macros,
        bytes({0x00, 0xFF, 0xFF, 0x00, 0x3B, 0xFF, 0xFF, 0x00, 0x00})},
    CompileCase{"unclosed_key_in_body_leaves_its_rest_as_text", head + "{KEY}{F1}{START}{abcdefghijklmnopq}{STOP}",
        block_name_and_line("Expression not closed:", "ABCDEFGHIJKLMNOP", 1), 1, State::between_macros,
        bytes({0x00, 0xFF, 0xFF, 0x00, 0x3B, 0xFF, 0xFF, 0x71, 0x10, 0x7D, 0x1B, 0x00, 0x00})},
    CompileCase{"no_stop_before_the_next_key", head + "{KEY}{F1}{START}abc\r\n{KEY}{F2}{START}x{STOP}",
        block_name_and_line("No {STOP} found for macro:", "F1", 2), 1, State::between_macros,
        bytes({0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x62, 0x30, 0x63, 0x2E,
               0x00, 0x3C, 0x78, 0x2D, 0x00, 0x00})},
    CompileCase{"other_directive_in_body_goes_on_between_macros",
        head + "{KEY}{F1}{START}a{ON}b{KEY}{F2}{START}x{STOP}",
        block_name_and_line("No {STOP} found for macro:", "F1", 1), 1, State::between_macros, {}},
    CompileCase{"end_in_body", head + "{KEY}{F1}{START}abc", eof_unexpected, 1, State::macro_body, {}},
    CompileCase{"end_inside_a_key_in_body", head + "{KEY}{F1}{START}a{F2", eof_unexpected, 1, State::macro_body, {}},
    CompileCase{"body_characters_as_text_mode_gives_them",
        head + "{KEY}{F1}{START} a \r\n b\t{STOP}", "", 0, State::between_macros,
        bytes({0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x20, 0x39, 0x61, 0x1E, 0x20, 0x39, 0x20, 0x39, 0x62, 0x30,
               0x20, 0x39, 0x20, 0x39, 0x20, 0x39, 0x20, 0x39, 0x20, 0x39, 0x20, 0x39, 0x20, 0x39,
               0x20, 0x39, 0x00, 0x00})},
    CompileCase{"body_may_hold_its_own_key_the_toggle_and_a_brace",
        head + "{MACROTOGGLE}{F10}{KEY}{F1}{START}{F1}{F10}{{}}{STOP}", "", 0, State::between_macros,
        bytes({0x00, 0x00, 0x44, 0x00, 0x3B, 0x00, 0x3B, 0x00, 0x44, 0x7B, 0x1A, 0x7D, 0x1B, 0x00, 0x00})},
    CompileCase{"two_macros", head + "{KEY}{F1}{START}a{STOP}\r\n{KEY}{CTRLF1}{START}{ENTER}{STOP}", "", 0,
        State::between_macros,
        bytes({0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00, 0x00, 0x5E, 0x0D, 0x1C, 0x00, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

// A body of n keystrokes 'a' for the macro F1, its {STOP} on line 3.
std::string long_macro(size_t keystrokes)
{
    // Neither line break becomes a keystroke, so the finished file takes 3 bytes of head, 2 of
    // key, two per keystroke and 2 of terminator: 32763 keystrokes make 65533.
    return head + "{KEY}{F1}\r\n{START}" + std::string(keystrokes, 'a') + "\r\n{STOP}";
}

TEST(CompileLimits, LargestDataFileIs65533Bytes)
{
    Source run(long_macro(32763));
    run.compile();
    EXPECT_EQ(run.errors(), 0);
    EXPECT_EQ(run.io.console, "");
    EXPECT_EQ(run.io.data.size(), 65533u);
    // The compiler's own running total must match what reached the disk, with nothing left in the
    // buffer.
    EXPECT_EQ(run.c->output.count, 65533);
    EXPECT_EQ(df::check_data_file(run.io.data.data(), run.io.data.size()).fault, df::Fault::none);
}

TEST(CompileLimits, OneKeystrokeMoreIsTooBig)
{
    Source run(long_macro(32764));
    run.compile();
    EXPECT_EQ(run.io.console, block_line_and_cancel("Data file now too big.", 3));
    EXPECT_EQ(run.errors(), 1);
    EXPECT_EQ(run.c->output.count, output_limit);  // the terminator's first byte was stored
}

TEST(CompileLimits, ManyMacrosNeverOverrunTheMacroKeyTable)
{
    // 300 definitions over a few keys: each repeat is still found.
    std::string source = head;
    // The keys run from F1 to F10 and round again, so the first 10 definitions are new and the
    // other 290 are repeats.
    for (int i = 0; i < 300; ++i) source += "{KEY}{F" + std::to_string(i % 10 + 1) + "}{START}a{STOP}";
    Source run(source);
    run.compile();
    EXPECT_EQ(run.errors(), 290);
    // A repeated definition is reported but still compiled and counted.
    EXPECT_EQ(run.macros(), 300);
    // A repeat takes no new place in the table, which is what keeps its size bounded however long
    // the source is.
    EXPECT_EQ(run.c->macro_keys.entries, 10);
}

// Several names can stand for one key, as ENTER and CR do, so the table fills to the number of
// distinct keys, not of names. Everything past the first definition of a key must be reported,
// whether it comes from an alias in the first round or from the second round.
TEST(CompileLimits, EveryNameTwiceAsMacroKeyFitsTheTableAndEveryRepeatIsFound)
{
    std::string source = head;
    int definitions = 0;
    for (int round = 0; round < 2; ++round)
        for (uint8_t i = 0; i < expression_key_count; ++i, ++definitions)
            source += "{KEY}{" + std::string(expression_key_entry(i).name) + "}{START}a{STOP}";
    Source run(source);
    run.compile();
    EXPECT_EQ(run.c->macro_keys.entries, key_number_count);
    EXPECT_EQ(run.macros(), definitions);
    size_t repeats = 0;
    // The step of at moves past the start of the hit just found; without it the search would find
    // the same report for ever.
    for (size_t at = 0; (at = run.io.console.find("Macro Redefinition:", at)) != std::string::npos; ++at) ++repeats;
    // Counted from the console and not from errors(), which would also take in reports of keys
    // that cannot be macro keys.
    EXPECT_EQ(repeats, size_t(definitions - key_number_count));
}

// A source with one input or output failure to meet on the way.
struct FaultCase {
    const char* name;
    std::string source;
    // Which read fails, counted from 0, with -1 for none. The rows use 1, so the first read
    // succeeds and the loop is already at work when the failure comes.
    int fail_read;
    // Counted like fail_read: 0 makes the very first write fail.
    int fail_write;
    // Bytes the disk still takes; SIZE_MAX stands for no limit.
    size_t disk_free;
    std::string console;
    State ended_in;
};

class CompileFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CompileFaults, EndTheCompileWithOneReport)
{
    const FaultCase& row = GetParam();
    Source run(row.source);
    // The failures must be set before compile(), which does the reading and writing.
    run.io.fail_read = row.fail_read;
    run.io.fail_write = row.fail_write;
    run.io.disk_free = row.disk_free;
    run.compile();
    EXPECT_EQ(run.io.console, row.console);
    // A failure ends the compile at once, so no second error, such as an unexpected end of file,
    // may follow it.
    EXPECT_EQ(run.errors(), 1);
    EXPECT_EQ(int(run.ended_in()), int(row.ended_in));
}

// The report is the same wherever the read fails; the rows tell the places apart by ended_in
// alone.
const std::string read_error = block_fatal("Error reading source file.");

// The lengths make the failure fall where it should: 300 characters need a second read, 200
// keystrokes are 400 bytes and force a write before {STOP} is reached, and 1000 keystrokes are
// 2000 bytes, well past the 700 that are free.
INSTANTIATE_TEST_SUITE_P(Rows, CompileFaults, testing::Values(
    FaultCase{"read_fails_between_keys", std::string(300, ' '), 1, -1, SIZE_MAX, read_error, State::expect_break},
    FaultCase{"read_fails_inside_a_key", std::string(250, ' ') + "{BREAK}", 1, -1, SIZE_MAX, read_error,
        State::expect_break},
    FaultCase{"read_fails_in_a_body", head + "{KEY}{F1}{START}" + std::string(300, 'a'), 1, -1, SIZE_MAX,
        read_error, State::macro_body},
    FaultCase{"read_fails_while_skipping_comment", head + "{KEY}{F1}{START}a{STOP}" + std::string(300, '-'),
        1, -1, SIZE_MAX, read_error, State::between_macros},
    FaultCase{"write_fails", head + "{KEY}{F1}{START}" + std::string(200, 'a') + "{STOP}", -1, 0, SIZE_MAX,
        block_fatal("Error writing data file."), State::macro_body},
    FaultCase{"disk_fills_during_the_compile", head + "{KEY}{F1}{START}" + std::string(1000, 'a') + "{STOP}",
        -1, -1, 700, block_disk_full, State::macro_body}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompileFaultsDetail, FullDiskKeepsTheBufferForTheFinalWrite)
{
    Source run(head + "{KEY}{F1}{START}" + std::string(1000, 'a') + "{STOP}");
    run.io.disk_free = 700;
    // The two steps are called directly, not through run.compile(), so the checks below see the
    // output buffer just as the loop left it.
    ASSERT_TRUE(prime_reader(*run.c));
    compile(*run.c);
    EXPECT_EQ(run.io.data.size(), 700u);
    // The buffer still counts as full although part of it reached the disk: a failed write does
    // not empty it.
    EXPECT_EQ(run.c->output.fill, output_buffer_size);
    // The count covers bytes stored, not bytes written. Two buffers of 255 went out whole, 510
    // bytes, and the third got only 190 through before the disk was full at 700.
    EXPECT_EQ(run.c->output.count, 3 * 255);
}

}  // namespace
