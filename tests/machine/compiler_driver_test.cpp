// COMPILER.COM as shipped, in the emulated PC: every DOS failure the driver
// meets, at each file operation, with its exact report, exit code and what
// it leaves on disk; DOS 1.x; a data file that is the source by another
// spelling; and its figures: its size, the instructions and 8088 clocks it
// spends per source byte, the time of a 30 KB source on a 4.77 MHz 8088,
// and its deepest stack.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <optional>
#include "bench/realistic_source.hpp"
#include "machine.hpp"

namespace {

using machine::Fault;
using machine::FaultKind;

const std::string six_lines =
    "{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n"
    "{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n";
const std::vector<uint8_t> six_lines_data = {0x01, 0x00, 0x67, 0x00, 0x20, 0x64, 0x20, 0x69, 0x17, 0x72, 0x13,
                                             0x20, 0x39, 0x2F, 0x35, 0x77, 0x11, 0x0D, 0x1C, 0x00, 0x00};
constexpr uint16_t source_time = 0x5A3C, source_date = 0x2A21;

// A body long enough for block writes: 600 keystrokes, 1,211 bytes stored.
const std::string long_source = "{BREAK}={ON}{KEY}{F1}{START}" + std::string(600, 'a') + "{STOP}";

std::string banner()
{
    return "Keyquill; Version 1.00\r\nData File Compiler\r\nBy the Keyquill team\r\n\n(C) Keyquill\r\n\n\n";
}

const std::string compiling = "Compiling... please wait.\r\n\n";
std::string failed(int errors)
{
    return std::to_string(errors) +
           " error(s) occurred.\r\n\r\nCompile unsuccessful. Fix error(s) and\r\n   try again.\r\n\n";
}
const std::string succeeded = "1 macro(s) defined.\r\n\r\nCompile complete. Exiting to DOS.\r\n";
std::string file_block(const std::string& message, const std::string& name)
{
    return message + "\r\n\"" + name + "\"\r\nCompile cancelled.\r\n\r\n";
}
std::string fatal(const std::string& message)
{
    return message + "\r\nCompile cancelled.\r\n\r\n";
}

std::vector<uint8_t> bytes_of(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

enum class Left { absent, unchanged, compiled, left_empty };

struct Row {
    const char* name;
    std::string source;
    bool data_exists;            // an old EX.KEY is on C: before the run
    std::vector<Fault> faults;
    std::string console;         // after the banner
    uint8_t exit_code;
    Left left;
};

class CompilerDos : public testing::TestWithParam<Row> {};

machine::Scenario scenario(const std::string& source, bool data_exists)
{
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = " EX EX";
    s.files = {machine::dos_file("COMPILER.COM"),
               machine::File{"C:\\EX.SRC", bytes_of(source), 0, source_time, source_date}};
    if (data_exists) s.files.push_back(machine::File{"C:\\EX.KEY", bytes_of("old"), 0, 0x1111, 0x2222});
    s.input = "\r";  // Enter at the overwrite warning
    return s;
}

TEST_P(CompilerDos, Row)
{
    const Row& row = GetParam();
    machine::Scenario s = scenario(row.source, row.data_exists);
    s.faults = row.faults;
    machine::Outcome out = machine::run(s);
    ASSERT_EQ(out.ending, machine::Ending::terminated) << name(out.ending) << " " << out.crash_reason;
    std::string warning = row.data_exists
        ? "WARNING: A file with the same filename\r\nas your data file already exists! File\r\n"
          "will be overwritten. Press {ENTER} to\r\ncontinue, or {CTRL C} to cancel compile.\r\n\n"
        : "";
    std::string expected = row.console;
    if (expected.rfind("$W", 0) == 0) expected = warning + expected.substr(2);
    EXPECT_EQ(out.console, banner() + expected);
    EXPECT_EQ(out.exit_code, row.exit_code);
    const machine::File* data = out.file("C:\\EX.KEY");
    switch (row.left) {
    case Left::absent: EXPECT_EQ(data, nullptr); break;
    case Left::unchanged:
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->data, bytes_of("old"));
        break;
    case Left::left_empty:  // created, nothing written, the delete refused
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->data.empty());
        break;
    case Left::compiled:
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->data, six_lines_data);
        EXPECT_EQ(data->time, source_time);
        EXPECT_EQ(data->date, source_date);
        break;
    }
    const machine::File* src = out.file("C:\\EX.SRC");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->data, bytes_of(row.source));  // never written
}

Fault fail(uint16_t call, uint16_t code, unsigned nth = 1)
{
    return Fault{call, nth, FaultKind::fail, code};
}

std::string empty_lines(int n)
{
    std::string lines;
    while (n--) lines += "\r\n";
    return lines;
}

const std::string not_found = "Source file not found:";
const std::string lines7 = "7 source line(s) read.\r\n";

INSTANTIATE_TEST_SUITE_P(Rows, CompilerDos, testing::Values(
    Row{"compiles", six_lines, false, {}, compiling + lines7 + succeeded, 0, Left::compiled},
    // 1,244 lines, each ended by CR LF, count as 1,245
    Row{"line_count_with_a_comma", six_lines + empty_lines(1244 - 6), false, {},
        compiling + "1,245 source line(s) read.\r\n" + succeeded, 0, Left::compiled},
    Row{"replaces_after_the_warning", six_lines, true, {}, "$W" + compiling + lines7 + succeeded, 0, Left::compiled},
    // opening the source
    Row{"source_not_found", six_lines, false, {fail(0x3D, 2)}, file_block(not_found, "EX.SRC") + failed(1), 1, Left::absent},
    Row{"source_path_not_found", six_lines, false, {fail(0x3D, 3)}, file_block("Path not found:", "EX.SRC") + failed(1), 1, Left::absent},
    Row{"source_too_many_files", six_lines, false, {fail(0x3D, 4)},
        file_block("Too many files opened under DOS.\r\nError occurred attempting to open:", "EX.SRC") + failed(1), 1, Left::absent},
    Row{"source_access_denied", six_lines, false, {fail(0x3D, 5)},
        file_block("Access denied for opening file:", "EX.SRC") + failed(1), 1, Left::absent},
    Row{"source_other_error", six_lines, false, {fail(0x3D, 6)}, fatal("Error accessing diskette.") + failed(1), 1, Left::absent},
    // the existence test, the close after it, the create
    Row{"existence_test_fails", six_lines, true, {fail(0x3D, 3, 2)},
        file_block("Path not found:", "EX.KEY") + failed(1), 1, Left::unchanged},
    Row{"close_after_existence_test_fails", six_lines, true, {fail(0x3E, 6)},
        fatal("Error accessing diskette.") + failed(1), 1, Left::unchanged},
    Row{"create_denied", six_lines, true, {fail(0x3C, 5)},
        "$W" + file_block("Access denied for opening file:", "EX.KEY") + failed(1), 1, Left::unchanged},
    Row{"create_fails_without_old_file", six_lines, false, {fail(0x3C, 4)},
        file_block("Too many files opened under DOS.\r\nError occurred attempting to open:", "EX.KEY") + failed(1), 1, Left::absent},
    // the first read and the finish
    Row{"first_read_fails", six_lines, false, {fail(0x3F, 5)},
        fatal("Error reading source file.") + "1 source line(s) read.\r\n" + failed(1), 1, Left::absent},
    Row{"get_stamp_fails", six_lines, false, {fail(0x5700, 6)},
        compiling + fatal("Error accessing diskette.") + failed(1), 1, Left::absent},
    Row{"source_close_fails", six_lines, false, {fail(0x3E, 6)},
        compiling + fatal("Error accessing diskette.") + failed(1), 1, Left::absent},
    Row{"final_write_fails", six_lines, false, {fail(0x40, 5)},
        compiling + fatal("Error writing data file.") + failed(1), 1, Left::absent},
    Row{"final_write_short", six_lines, false, {Fault{0x40, 1, FaultKind::short_write, 4}},
        compiling + "Disk is full. Compile cancelled.\r\n\r\n" + lines7 + failed(1), 1, Left::absent},
    Row{"final_write_short_after_a_source_error", "{BREAK}={ON}{KEY}{F1}{START}{XYZ}{STOP}", false,
        {Fault{0x40, 1, FaultKind::short_write, 4}},
        compiling + "Expression key not found:\r\n{XYZ}\r\nThis occurred on line: 1\r\n\r\n" +
            "1 source line(s) read.\r\n" + failed(1), 1, Left::absent},
    Row{"delete_fails_after_the_final_write_fails", six_lines, false, {fail(0x40, 5), fail(0x41, 5)},
        compiling + fatal("Error writing data file.") + file_block("Access denied for opening file:", "EX.KEY") +
            failed(2), 1, Left::left_empty},
    Row{"delete_fails_after_a_source_error", "", false, {fail(0x41, 5)},
        compiling + fatal("End of file encounter unexpected.") + "1 source line(s) read.\r\n" +
            file_block("Access denied for opening file:", "EX.KEY") + failed(2), 1, Left::left_empty},
    // during the compile
    Row{"block_write_short_then_final_write_short", long_source, false,
        {Fault{0x40, 1, FaultKind::short_write, 100}, Fault{0x40, 2, FaultKind::short_write, 0}},
        compiling + "Disk is full. Compile cancelled.\r\n\r\n" + "1 source line(s) read.\r\n" + failed(1), 1, Left::absent},
    Row{"block_write_fails_then_final_write_fails", long_source, false, {fail(0x40, 5), fail(0x40, 5, 2)},
        compiling + fatal("Error writing data file.") + fatal("Error writing data file.") + failed(2), 1, Left::absent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompilerDosOnly, DiskThatFillsDuringTheCompile)
{
    machine::Scenario s = scenario(long_source, false);
    uint32_t used = 0;
    for (const machine::File& f : s.files) used += uint32_t(f.data.size());
    s.drives = {{'A'}, {'C', used + 600}};
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.console, banner() + compiling + "Disk is full. Compile cancelled.\r\n\r\n" +
                               "1 source line(s) read.\r\n" + failed(1));
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.file("C:\\EX.KEY"), nullptr);
}

TEST(CompilerDosOnly, DosOneEndsWithoutAnExitCodeService)
{
    machine::Scenario s = scenario(six_lines, false);
    s.dos_major = 1;
    s.dos_minor = 10;
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.ending, machine::Ending::terminated);
    EXPECT_EQ(out.console, banner() + fatal("Invaild DOS Version.") + failed(1));
    EXPECT_EQ(out.file("C:\\EX.KEY"), nullptr);
}

TEST(CompilerDosOnly, PromptsWithRedirectedInput)
{
    machine::Scenario s = scenario(six_lines, false);
    s.tail = "";
    s.input = "\rEX\r\r";
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.console, banner() + "Enter source file [.SRC]: \r" + "Enter source file [.SRC]: EX\r\n" +
                               "Enter data file [EX.KEY]: \r\r\n\r\n" + compiling + lines7 + succeeded);
    EXPECT_EQ(out.exit_code, 0);
}

const std::string warning =
    "WARNING: A file with the same filename\r\nas your data file already exists! File\r\n"
    "will be overwritten. Press {ENTER} to\r\ncontinue, or {CTRL C} to cancel compile.\r\n\n";

TEST(CompilerDosWarning, LettersAndExtendedKeysDoNothingEnterGoesOn)
{
    machine::Scenario s = scenario(six_lines, true);
    s.input.clear();
    s.console_reads_keyboard = true;
    s.keys = {0x1E61, 0x3B00, 0x4800, 0x1C0D};
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.console, banner() + warning + compiling + lines7 + succeeded);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.file("C:\\EX.KEY")->data, six_lines_data);
}

TEST(CompilerDosWarning, CtrlCEndsTheRunAndLeavesTheDataFile)
{
    machine::Scenario s = scenario(six_lines, true);
    s.input.clear();
    s.console_reads_keyboard = true;
    s.keys = {0x1E61, 0x2E03, 0x1C0D};
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.ending, machine::Ending::terminated);
    EXPECT_EQ(out.console.rfind(banner() + warning, 0), 0u) << out.console;
    EXPECT_EQ(out.console.find("Compiling"), std::string::npos);
    EXPECT_EQ(out.file("C:\\EX.KEY")->data, bytes_of("old"));
}

TEST(CompilerDosWarning, ScanCodeOfAnExtendedKeyIsNoEnter)
{
    machine::Scenario s = scenario(six_lines, true);
    s.input.clear();
    s.console_reads_keyboard = true;
    s.keys = {0x0D00};  // 08h gives 00h, then 0Dh
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.ending, machine::Ending::waiting_for_key) << name(out.ending);
    EXPECT_EQ(out.console, banner() + warning);
    EXPECT_EQ(out.file("C:\\EX.KEY")->data, bytes_of("old"));
}

TEST(CompilerDosWarning, CtrlCAtEitherPromptEndsBeforeAnyFileIsOpened)
{
    for (const char* input : {"\x03", "EX\r\x03"}) {
        machine::Scenario s = scenario(six_lines, true);
        s.tail = "";
        s.input = input;
        machine::Outcome out = machine::run(s);
        EXPECT_EQ(out.ending, machine::Ending::terminated) << input;
        EXPECT_EQ(out.termination_type, 1) << input;
        EXPECT_EQ(out.console.find("WARNING"), std::string::npos) << out.console;
        EXPECT_EQ(out.file("C:\\EX.KEY")->data, bytes_of("old"));
    }
}

TEST(CompilerDosWarning, ReadOnlyDataFileIsRefusedAtTheCreate)
{
    machine::Scenario s = scenario(six_lines, true);
    s.files.back().attributes = 0x01;
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.console, banner() + warning + file_block("Access denied for opening file:", "EX.KEY") + failed(1));
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.file("C:\\EX.KEY")->data, bytes_of("old"));
}

struct TailRow {
    const char* name;
    std::string tail;
    std::string input;
    std::string console;  // after the banner, up to the report of the missing source
    std::string source;   // the name the report shows
    std::string message = not_found;  // DOS's answer to that name
};

class CompilerDosTail : public testing::TestWithParam<TailRow> {};

// No source file exists: every row ends in the report that names the file
// the driver tried to open, which shows how the names were formed.
TEST_P(CompilerDosTail, Row)
{
    const TailRow& row = GetParam();
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = row.tail;
    s.input = row.input;
    s.files = {machine::dos_file("COMPILER.COM")};
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.console, banner() + row.console + file_block(row.message, row.source) + failed(1));
    EXPECT_EQ(out.exit_code, 1);
}

const std::string data_prompt = "Enter data file [";

INSTANTIATE_TEST_SUITE_P(Rows, CompilerDosTail, testing::Values(
    TailRow{"blank_foo", " FOO", "\r", data_prompt + "FOO.KEY]: \r\r\n\r\n", "FOO.SRC"},
    TailRow{"own_extension", " FOO.TXT", "\r", data_prompt + "FOO.KEY]: \r\r\n\r\n", "FOO.TXT"},
    TailRow{"dot_in_directory", " C:\\MY.DIR\\FOO", "\r", data_prompt + "C:\\MY.KEY]: \r\r\n\r\n", "C:\\MY.DIR\\FOO", "Path not found:"},
    TailRow{"empty_default_repeats", " ..\\FOO", "\rX\r",
            data_prompt + ".KEY]: \r\r\n\r\n" + data_prompt + ".KEY]: X\r\r\n\r\n", "..\\FOO"},
    TailRow{"three_words", " FOO BAR BAZ", "", "", "FOO.SRC"},
    TailRow{"first_character_skipped", "XFOO BAR", "", "", "FOO.SRC"},
    TailRow{"tab_inside", " FOO\tBAR", "\r", data_prompt + "FOO\tBAR.KEY]: \r\r\n\r\n", "FOO\tBAR.SRC", "Path not found:"},
    TailRow{"blanks_only", "    ", "FOO\r\r",
            "Enter source file [.SRC]: FOO\r\n" + data_prompt + "FOO.KEY]: \r\r\n\r\n", "FOO.SRC"},
    TailRow{"typed_source_with_blank", "", "FOO BAR\r\r",
            "Enter source file [.SRC]: FOO BAR\r\n" + data_prompt + "FOO BAR.KEY]: \r\r\n\r\n", "FOO.SRC"},
    TailRow{"source_prompt_takes_61", "", std::string(62, 'S') + "\r\r",
            "Enter source file [.SRC]: " + std::string(61, 'S') + "\a\r\n" + data_prompt +
                std::string(61, 'S') + ".KEY]: \r\r\n\r\n", std::string(61, 'S') + ".SRC"},
    TailRow{"trailing_blank_leaves_121", " FOO ", std::string(122, 'B') + "\r",
            data_prompt + "FOO.KEY]: " + std::string(121, 'B') + "\a\r\r\n\r\n", "FOO.SRC"},
    TailRow{"source_of_123", " " + std::string(123, 'A'), "BC\r",
            data_prompt + "AA.KEY]: B\a\r\r\n\r\n"  /* DOS beeps at the refused C */, std::string(123, 'A') + ".SRC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompilerDosTail, SourceTextOf124IsTooBig)
{
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = " " + std::string(124, 'A');
    s.files = {machine::dos_file("COMPILER.COM")};
    machine::Outcome out = machine::run(s);
    EXPECT_EQ(out.console, banner() + fatal("Command line too big.") + failed(1));
    EXPECT_EQ(out.exit_code, 1);
}

// A data file name that reaches the source by another spelling is refused
// before anything is opened or created, as the same spelling is: on DOS 3
// through the canonical names, on DOS 2 by names made absolute.
struct SpellingRow {
    const char* name;
    std::string current_directory;  // of C:
    std::string source, data;
};

class CompilerDosSameFile : public testing::TestWithParam<std::tuple<SpellingRow, int>> {};

TEST_P(CompilerDosSameFile, IsRefusedAndTheSourceKept)
{
    const auto& [row, dos] = GetParam();
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = " " + row.source + " " + row.data;
    s.current_directory = row.current_directory;
    s.directories = {"C:\\SUB"};
    s.files = {machine::dos_file("COMPILER.COM"), machine::File{"C:\\DP.SRC", bytes_of(six_lines), 0, source_time, source_date}};
    s.dos_major = uint8_t(dos);
    s.dos_minor = dos == 2 ? 10 : 30;
    // Any open or create would end in another report than the refusal.
    s.faults = {fail(0x3D, 6), fail(0x3C, 6)};
    machine::Outcome out = machine::run(s);
    ASSERT_EQ(out.ending, machine::Ending::terminated) << name(out.ending) << " " << out.crash_reason;
    EXPECT_EQ(out.console, banner() + file_block("Access denied for opening file:", row.data) + failed(1));
    EXPECT_EQ(out.exit_code, 1);
    ASSERT_EQ(out.files.size(), 2u);
    ASSERT_NE(out.file("C:\\DP.SRC"), nullptr);
    EXPECT_EQ(out.file("C:\\DP.SRC")->data, bytes_of(six_lines));
    EXPECT_TRUE(out.notes.empty()) << out.notes.front();  // DOS 2 is never asked for 60h
}

INSTANTIATE_TEST_SUITE_P(Spellings, CompilerDosSameFile, testing::Combine(testing::Values(
    SpellingRow{"dot_part", "", "DP.SRC", ".\\DP.SRC"},
    SpellingRow{"drive_and_current_directory", "", "DP.SRC", "C:DP.SRC"},
    SpellingRow{"from_the_root", "", "DP.SRC", "C:\\DP.SRC"},
    SpellingRow{"parent_part", "", "DP.SRC", "SUB\\..\\DP.SRC"},
    SpellingRow{"root_without_drive", "", "dp.src", "\\DP.SRC"},
    SpellingRow{"from_a_subdirectory", "SUB", "C:\\DP.SRC", "..\\dp.src"}),
    testing::Values(2, 3)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_dos" + std::to_string(std::get<1>(info.param));
    });

// Names that only look alike are different files: the compile goes on.
TEST(CompilerDosSameFile, ANameInAnotherDirectoryIsAnotherFile)
{
    for (int dos : {2, 3}) {
        machine::Scenario s;
        s.program = "C:\\COMPILER.COM";
        s.tail = " DP.SRC SUB\\DP.SRC";
        s.directories = {"C:\\SUB"};
        s.files = {machine::dos_file("COMPILER.COM"), machine::File{"C:\\DP.SRC", bytes_of(six_lines), 0, source_time, source_date}};
        s.dos_major = uint8_t(dos);
        s.dos_minor = dos == 2 ? 10 : 30;
        machine::Outcome out = machine::run(s);
        EXPECT_EQ(out.console, banner() + compiling + lines7 + succeeded) << dos;
        EXPECT_EQ(out.exit_code, 0) << dos;
        ASSERT_NE(out.file("C:\\SUB\\DP.SRC"), nullptr) << dos;
        EXPECT_EQ(out.file("C:\\SUB\\DP.SRC")->data, six_lines_data) << dos;
        EXPECT_EQ(out.file("C:\\DP.SRC")->data, bytes_of(six_lines)) << dos;
    }
}

// What a compile spends beyond the smallest one: instructions, and 8088
// clocks by the emulated PC's clock model (COMPILER.COM is audited).
struct Spent {
    uint64_t instructions, clocks;
    double per_byte(uint64_t what, const std::string& source) const { return double(what) / double(source.size()); }
};

Spent spent_on(const std::string& source, const char* defined = nullptr)
{
    machine::Outcome out = machine::run(scenario(source, false));
    EXPECT_EQ(out.exit_code, 0) << out.console;
    if (defined) {
        EXPECT_NE(out.console.find(defined), std::string::npos) << out.console;
    }
    const machine::Outcome fixed = machine::run(scenario("{BREAK}={ON}{KEY}{F1}{START}a{STOP}", false));
    return {out.instructions - fixed.instructions, out.audited_clocks - fixed.audited_clocks};
}

TEST(CompilerDosFigures, InstructionsPerSourceByte)
{
    std::string source = "{BREAK}={ON}\r\n";
    for (char c = 'A'; c <= 'Z'; ++c)
        source += std::string("{KEY}{ALT") + c + "} a comment on this macro\r\n{START}copy a:*.* b: /v{ENTER}"
                  "\tdir{ENTER}{STOP}\r\n" + std::string(400, '-') + "\r\n";
    const Spent spent = spent_on(source);
    const double per_byte = spent.per_byte(spent.instructions, source);
    std::printf("COMPILER.COM: %zu source bytes, %.1f instructions per source byte\n", source.size(), per_byte);
    std::printf("COMPILER.COM: %zu source bytes, %.1f 8088 clocks per source byte\n", source.size(),
                spent.per_byte(spent.clocks, source));
    // The count is exact, not a timing: more than the shipped 8.42 is a regression.
    EXPECT_LE(per_byte, 8.42);
}

// A source as people write them: 40 short macros on the function keys, a
// comment each, commands and words with {NAMES} between them.
std::string forty_macros()
{
    const char* shifts[] = {"", "SHIFT", "CTRL", "ALT"};
    const char* words[] = {"dir /w", "copy a:*.* b:", "cd \\work", "type readme.txt", "edit autoexec.bat",
                           "format a: /s", "del *.bak", "print report.doc", "set path=c:\\dos", "Dear Sir,"};
    const char* names[] = {"{ENTER}", "{TAB}", "{ESC}", "{HOME}", "{END}", "{CURSOR LEFT}", "{alt f}", "{Ctrl_C}",
                           "{DOWNARROW}", "{F3}", "{BACKSPACE}", "{PGDN}"};
    std::string source = "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTM}\r\n\r\n";
    for (int i = 0; i < 40; ++i) {
        source += std::string("{KEY}={") + shifts[i / 10] + "F" + std::to_string(i % 10 + 1) + "}   macro " +
                  std::to_string(i + 1) + ": " + words[i % 10] + "\r\n{START}";
        for (int k = 0; k < 3 + i % 4; ++k)
            source += std::string(words[(i + k) % 10]) + names[(i * 3 + k) % 12] + (k % 2 ? " " : "");
        source += "{STOP}\r\n\r\n";
    }
    return source;
}

// The deepest COMPILER.COM's stack goes below the top DOS gives it, over
// runs that take its deepest paths: reports of every form, a file error,
// the prompts, a failed final write whose delete fails too.
TEST(CompilerDosFigures, DeepestStack)
{
    struct StackRun {
        std::string source, tail, input;
        std::vector<Fault> faults;
    };
    const std::string errors = "{BREAK}={ON}{MACROTOGGLE}{NUMERIC1}{KEY}{ALT127}{START}{XYZ}{abcdefghijklmnopq}"
                               "{KEY}{ALT127}{START}\ta{STOP}{KEY}{F2}{START}{STOP}";
    const std::vector<StackRun> runs = {
        {six_lines, " EX EX", "", {}},
        {errors, " EX EX", "", {}},
        {long_source, " EX EX", "", {fail(0x40, 5), fail(0x41, 5)}},
        {six_lines, " MISSING EX", "", {}},
        {six_lines, "", "EX\r\r", {}},
    };
    uint16_t deepest = 0;
    for (const StackRun& run : runs) {
        machine::Scenario s = scenario(run.source, true);
        s.input = run.input + "\r";
        s.faults = run.faults;
        machine::Machine m(s);
        ASSERT_EQ(m.start("C:\\COMPILER.COM", run.tail), 0);
        m.watch_stack(m.last_program_psp(), 0xFFFE);
        const machine::Outcome out = m.run();
        EXPECT_EQ(out.ending, machine::Ending::terminated) << run.tail;
        deepest = std::max(deepest, m.stack_depth());
    }
    std::printf("COMPILER.COM: deepest stack %u bytes below the top DOS gives it\n", unsigned(deepest));
    // DOS's own frames included; the image keeps 1 KB free below the stack.
    EXPECT_LE(deepest, 1024u);
}

TEST(CompilerDosFigures, ImageSize)
{
    const size_t size = machine::image("COMPILER.COM").size();
    std::printf("COMPILER.COM: %zu bytes\n", size);
    EXPECT_LE(size, 4700u);
}

TEST(CompilerDosFigures, InstructionsPerSourceByteOfFortyMacros)
{
    const std::string source = forty_macros();
    const Spent spent = spent_on(source, "40 macro(s) defined.");
    const double per_byte = spent.per_byte(spent.instructions, source);
    std::printf("COMPILER.COM: %zu source bytes of 40 macros with names, %.1f instructions per source byte\n",
                source.size(), per_byte);
    std::printf("COMPILER.COM: %zu source bytes of 40 macros with names, %.1f 8088 clocks per source byte\n",
                source.size(), spent.per_byte(spent.clocks, source));
    // Exact counts again: more than the shipped 20.93 is a regression.
    EXPECT_LE(per_byte, 20.93);
}

// The 30 KB mixed source of the scaling bench on the first PCs: a time from
// the clock model, not a measurement.
TEST(CompilerDosFigures, ThirtyKilobytesOnAFourPointSevenMegahertz8088)
{
    const std::string source = bench::realistic_source(30 * 1024);
    machine::Outcome out = machine::run(scenario(source, false));
    ASSERT_EQ(out.exit_code, 0) << out.console;
    std::printf("COMPILER.COM: %zu source bytes (the 30 KB mixed source), %llu 8088 clocks: %.2f s at 4.77 MHz\n",
                source.size(), (unsigned long long)out.audited_clocks, double(out.audited_clocks) / 4.77e6);
    EXPECT_GT(out.audited_clocks, out.instructions);
}

}  // namespace
