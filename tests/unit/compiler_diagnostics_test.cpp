// Report blocks byte for byte, the decimal printer and the name printers.
#include <gtest/gtest.h>
#include "compiler_test_io.hpp"

namespace {

using namespace compiler_test;

TEST(Decimal, DigitsWithACommaBeforeTheLastThree)
{
    // 999 and 1000 stand on both sides of the first comma, 1000 and 10000 show that zeros after it
    // are kept, and 65535 is the largest value the type holds.
    const std::pair<uint16_t, const char*> rows[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {999, "999"}, {1000, "1,000"}, {1245, "1,245"},
        {10000, "10,000"}, {12345, "12,345"}, {65535, "65,535"},
    };
    for (const auto& [value, text] : rows) {
        // A new console for each value, as the printer adds to what is already there.
        Source run("");
        print_decimal(*run.c, value);
        EXPECT_EQ(run.io.console, text) << value;
    }
}

struct BlockCase {
    // The message's number in the catalogue; the rows run from 0 without gaps.
    uint8_t error;
    std::string expected;
};

// Every block, with expression text XYZ, macro key name F1, line 12 and the file A:\FOO.SRC.
std::vector<BlockCase> every_block()
{
    // The report adds the quotes and the line end itself; the name passed in has neither.
    const std::string file = "\"A:\\FOO.SRC\"\r\n";
    return {
        {0, block_disk_full},
        {1, block_name_and_line("Expression key not found:", "XYZ", 12)},
        {2, block_name_and_line("Expression not closed:", "XYZ", 12)},
        {3, block_name_only("No {START} found for macro:", "F1")},
        {4, block_name_and_line("No {STOP} found for macro:", "F1", 12)},
        {5, block_name_and_line("Macro Redefinition:", "F1", 12)},
        {6, block_name_and_line("Macro cannot be defined with:", "XYZ", 12)},
        {7, block_fatal("Error reading source file.")},
        {8, block_fatal("Error writing data file.")},
        {9, block_fatal("End of file encounter unexpected.")},
        {10, block_line_and_cancel("Data file now too big.", 12)},
        {11, block_fatal("Command line too big.")},
        {12, block_fatal("Error accessing diskette.")},
        {13, "Source file not found:\r\n" + file + "Compile cancelled.\r\n\r\n"},
        {14, block_name_and_cancel("Empty macro defined:", "F1")},
        {15, block_internal(check_table_name)},
        {16, block_fatal("Invaild DOS Version.")},
        {17, "Path not found:\r\n" + file + "Compile cancelled.\r\n\r\n"},
        {18, "Access denied for opening file:\r\n" + file + "Compile cancelled.\r\n\r\n"},
        {19, "Too many files opened under DOS.\r\nError occurred attempting to open:\r\n" + file +
                 "Compile cancelled.\r\n\r\n"},
        {20, block_name_and_line("{MACROTOGGLE} cannot be set to:", "XYZ", 12)},
        {21, block_fatal("{BREAK} not defined or invalidly set.")},
    };
}

TEST(Report, EveryBlockByteForByte)
{
    std::vector<BlockCase> rows = every_block();
    // A message added to the catalogue without a row here fails at this point instead of going
    // untested.
    ASSERT_EQ(rows.size(), size_t(message_count));
    for (const BlockCase& row : rows) {
        Source run("");
        // The expression text and the macro's name are given different values, so a block that
        // prints the wrong one of the two is caught. Both are set for every row, whether its block
        // uses them or not.
        std::strcpy(run.c->scanner.expression_text, "XYZ");
        std::strcpy(run.c->loop.macro_key_name, "F1");
        run.c->reader.line = 12;
        // Only the internal error's block prints this; the expected row 15 is built from the same
        // check.
        run.c->diagnostics.internal_check = check_table_name;
        // A writable array, not a literal, because report() changes the name's terminator while it
        // prints.
        char file[] = "A:\\FOO.SRC";
        // report() takes no error number: it prints the one that set_error left in the
        // diagnostics.
        set_error(*run.c, row.error);
        report(*run.c, file);
        EXPECT_EQ(run.io.console, row.expected) << "error " << int(row.error);
        EXPECT_TRUE(run.failed());
        EXPECT_EQ(std::string(file), "A:\\FOO.SRC");  // the terminator is put back
    }
}

TEST(Report, ChangesNothingButTheFailureFlag)
{
    Source run("");
    set_error(*run.c, error_redefinition);
    report(*run.c);
    // The second call shows that a report can be repeated without adding to the count or changing
    // the current error.
    report(*run.c);
    EXPECT_EQ(run.errors(), 1);  // counting is the finder's step
    EXPECT_EQ(run.c->diagnostics.error, error_redefinition);
}

// DOS's print function ends a string at "$", so of A$B.SRC only the A appears. The closing quote
// and the rest of the block are printed separately and still follow.
TEST(Report, DollarInsideANameEndsIt)
{
    Source run("");
    char file[] = "A$B.SRC";
    set_error(*run.c, error_path_not_found);
    report(*run.c, file);
    EXPECT_EQ(run.io.console, "Path not found:\r\n\"A\"\r\nCompile cancelled.\r\n\r\n");
}

// A name without a terminator in reach is not printed at all, so the quotes stand empty. The
// internal error's block comes out inside the outer one, which then finishes with its own last
// line.
TEST(Report, UnprintableNameGetsTheInternalBlockAndTheOuterBlockGoesOn)
{
    Source run("");
    // No terminator among the bytes searched (DOS's 128; a host path on the host).
    std::vector<char> name(longest_printed_name + 72, 'N');
    // The terminator sits 71 bytes past the last byte searched, so the array is still a proper
    // string, only too long.
    name.back() = 0;
    set_error(*run.c, error_source_not_found);
    report(*run.c, name.data());
    EXPECT_EQ(run.io.console, "Source file not found:\r\n\"\"\r\n" + block_internal(check_printed_name) +
                                  "Compile cancelled.\r\n\r\n");
    // One error from set_error above and one from the internal check that failed during the
    // report.
    EXPECT_EQ(run.errors(), 2);
    // The inner error replaces the outer one for good; the outer report still ends in its own
    // form.
    EXPECT_EQ(run.c->diagnostics.error, error_internal);
}

TEST(Report, NameOf127CharactersPrints)
{
    Source run("");
    std::string long_name(127, 'L');
    std::vector<char> name(long_name.begin(), long_name.end());
    name.push_back(0);
    EXPECT_TRUE(print_name(*run.c, name.data()));
    EXPECT_EQ(run.io.console, long_name);
    // This name has exactly longest_printed_name characters and is refused, since its terminator
    // must lie within that many bytes. The longest name accepted is thus one character shorter,
    // 127 against DOS's 128.
    std::vector<char> too_long(longest_printed_name + 1, 'L');
    too_long.back() = 0;
    EXPECT_FALSE(print_name(*run.c, too_long.data()));
    // Nothing of the refused name was printed: the length is checked before the first character
    // goes out.
    EXPECT_EQ(run.io.console, long_name);
}

TEST(Catalogue, ListsEveryMessageWithItsForm)
{
    std::string first = message_text(error_disk_full);
    // Cut at the first "$" because the texts lie one after another with no zero between them, so
    // the string made from the first runs on into the others. Were there no "$", the cut would be
    // empty and the test would fail.
    EXPECT_EQ(first.substr(0, first.find('$') + 1), "Disk is full. $");
    std::string last = message_text(error_break);
    EXPECT_EQ(last, "{BREAK} not defined or invalidly set.\r\n$");  // the catalogue's end
    EXPECT_EQ(message_form(error_no_start), report_form::braced_macro);
    // A form is a set of flags, so a block can both quote the file and end with the cancel line.
    EXPECT_EQ(message_form(error_too_many_files), report_form::quoted_file | report_form::cancelled);
}

}  // namespace
