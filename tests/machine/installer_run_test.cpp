// KEYQUILL.EXE as shipped, on the emulated PC: the successful run, files
// already on the diskette, Ctrl-C at either prompt, critical errors on A:,
// DOS 1.x, and the host-made keyquill.img holding exactly what the
// installer writes.
#include <gtest/gtest.h>

#include "installer_expect.hpp"

namespace {

using namespace installer_expect;
using machine::Ending;
using machine::File;
using machine::Scenario;

// Every successful run prints the same texts, ends with 0 and leaves the
// four files with their fixed stamps; other files stay as they were.
TEST(InstallerRun, WritesTheFourFilesWithTheirStamps)
{
    REQUIRE_PACKAGE();
    const File stranger = file("A:\\README.TXT", "someone else's\r\n", 0x1234, 0x0ABC);
    struct Row {
        const char* what;
        Scenario setup;
        std::vector<File> others;  // left alone
    };
    std::vector<Row> rows;
    rows.push_back({"stray keys at each prompt are dropped", installer_scenario("x \x1b\r7\r"), {stranger}});
    rows.back().setup.files.push_back(stranger);
    rows.push_back({"extended keys (00h, scan code), LF and TAB at each prompt are dropped",
                    installer_scenario(std::string("\0;\n\t\r\t\0\x0F\n\0D\r", 12)), {}});
    rows.push_back({"old copies are emptied and rewritten", installer_scenario("\r\r"), {}});
    for (const auto& [path, size] : {std::pair{"A:\\MACRO.COM", 70000}, {"A:\\KEYQUILL.DOC", 3},
                                     {"A:\\PRINTDOC.BAT", 9000}})
        rows.back().setup.files.push_back(file(path, std::string(size, '\xcc'), 0x0001, 0x0021));
    rows.push_back({"DOS 2.00 is enough", installer_scenario("\r\r"), {}});
    rows.back().setup.dos_major = 2;
    rows.back().setup.dos_minor = 0;

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const machine::Outcome o = machine::run(row.setup);
        EXPECT_EQ(o.console, success_console());
        EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
        EXPECT_EQ(o.termination_type, 0);
        EXPECT_EQ(o.exit_code, 0);
        std::vector<File> want = installed();
        want.insert(want.end(), row.others.begin(), row.others.end());
        expect_files(drive_files(o, 'A'), sorted(want));
        EXPECT_TRUE(o.notes.empty()) << o.notes.front();
    }
}

// Ctrl-C ends the installer through DOS before anything is written.
TEST(InstallerRun, CtrlCAtEitherPromptWritesNothing)
{
    REQUIRE_PACKAGE();
    struct Row {
        const char* what;
        std::string input;
        std::string console;
    };
    const Row rows[] = {
        {"first prompt", "\x03", banner + first_prompt + "^C\r\n"},
        {"first prompt after a stray key", "q\x03", banner + first_prompt + "^C\r\n"},
        {"second prompt", "\r\x03", banner + first_prompt + second_prompt + "^C\r\n"},
        // none of these counts as Enter, none is shown
        {"first prompt after LF, TAB and an extended key", std::string("\n\t\0;\x03", 5),
         banner + first_prompt + "^C\r\n"},
        {"second prompt after LF, TAB and an extended key", std::string("\r\n\t\0D\x03", 6),
         banner + first_prompt + second_prompt + "^C\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const machine::Outcome o = machine::run(installer_scenario(row.input));
        EXPECT_EQ(o.console, row.console);
        EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending);
        EXPECT_EQ(o.termination_type, 1);
        EXPECT_TRUE(drive_files(o, 'A').empty());
    }
}

// The installer has no INT 24h handler of its own: the shell's answer to a
// critical error on A: decides what follows.
TEST(InstallerRun, CriticalErrorOnDriveAIsDecidedByDos)
{
    REQUIRE_PACKAGE();
    struct Row {
        const char* what;
        machine::Fault fault;
        uint8_t answer;
        uint8_t dos_major;
        std::string console;
        uint8_t type, exit_code;
        size_t files;  // on A: afterwards
    };
    const machine::Fault create{0x3C, 1, machine::FaultKind::critical_error, 0};  // write-protected
    const machine::Fault second_write{0x40, 2, machine::FaultKind::critical_error, 2};  // not ready
    const std::string started = banner + first_prompt + second_prompt + progress;
    const Row rows[] = {
        {"abort at the first create: nothing more printed", create, 2, 3, started, 2, 0, 0},
        {"abort in COMPILER.COM's write", second_write, 2, 3, started, 2, 0, 2},
        {"fail at the first create on DOS 3", create, 3, 3, failure_console(disk_error), 0, 1, 0},
        {"fail in COMPILER.COM's write on DOS 3", second_write, 3, 3, failure_console(disk_error), 0, 1, 2},
        {"fail asked of DOS 2 is an abort", create, 3, 2, started, 2, 0, 0},
        {"retry succeeds", create, 1, 3, success_console(), 0, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scenario s = installer_scenario("\r\r");
        s.faults = {row.fault};
        s.critical_answer = row.answer;
        s.dos_major = row.dos_major;
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.console, row.console);
        EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
        EXPECT_EQ(o.termination_type, row.type);
        EXPECT_EQ(o.exit_code, row.exit_code);
        EXPECT_EQ(o.critical_errors, 1u);
        EXPECT_EQ(drive_files(o, 'A').size(), row.files);
        EXPECT_TRUE(o.notes.empty()) << o.notes.front();
    }
}

// DOS 1.x has no 4Ch: the installer ends through INT 20h at its PSP.
TEST(InstallerRun, DosOneGetsTheWrongVersionText)
{
    REQUIRE_PACKAGE();
    Scenario s = installer_scenario("\r\r");
    s.dos_major = 1;
    s.dos_minor = 10;
    const machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, banner + wrong_version);
    EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
    EXPECT_EQ(o.termination_type, 0);
    EXPECT_TRUE(drive_files(o, 'A').empty());
    EXPECT_TRUE(o.notes.empty()) << o.notes.front();
}

// The installer is 8086 code throughout and tests no processor: an 8086
// or a 286 installs the four files on DOS 3 and gets the wrong-version
// ending through INT 20h on DOS 1.x.
TEST(InstallerRun, OlderProcessorsInstallToo)
{
    REQUIRE_PACKAGE();
    for (const uint16_t processor : {86, 286})  // 86: the 8086
        for (const uint8_t dos : {1, 3}) {
            SCOPED_TRACE(testing::Message() << processor << " on DOS " << int(dos));
            Scenario s = installer_scenario("\r\r");
            s.processor = processor;
            s.dos_major = dos;
            const machine::Outcome o = machine::run(s);
            EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
            EXPECT_EQ(o.termination_type, 0);
            if (dos == 1) {
                EXPECT_EQ(o.console, banner + wrong_version);
                EXPECT_TRUE(drive_files(o, 'A').empty());
            } else {
                EXPECT_EQ(o.console, success_console());
                EXPECT_EQ(o.exit_code, 0);
                expect_files(drive_files(o, 'A'), installed());
            }
            EXPECT_TRUE(o.notes.empty()) << o.notes.front();
        }
}

// The stack at 0:015Ah grows down towards the banner, which ends with its
// 1Ah. What the installer itself uses must leave room for DOS's own pushes
// on entry to INT 21h and for a hardware interrupt or two.
TEST(InstallerRun, StackStaysClearOfTheBanner)
{
    REQUIRE_PACKAGE();
    machine::Machine m(installer_scenario("\r\r"));
    ASSERT_EQ(m.start("C:\\KEYQUILL.EXE", ""), 0);
    const uint16_t image = uint16_t(m.last_program_psp() + 0x10);
    uint16_t banner_end = 0;
    while (m.byte(image, banner_end) != 0x1A) ++banner_end;
    m.watch_stack(image, 0x15A);
    const machine::Outcome o = m.run();
    ASSERT_EQ(o.exit_code, 0) << o.console;
    constexpr uint16_t reserve = 96;  // DOS's register pushes plus interrupts
    EXPECT_LE(m.stack_depth() + reserve, 0x15A - (banner_end + 1)) << "stack used: " << m.stack_depth();
}

// A manual that fits one write request leaves the second one empty: the
// package is laid out again around a short stand-in manual (test data,
// never shipped) and installs it whole.
TEST(InstallerRun, ShortManualTakesOneRequest)
{
    REQUIRE_PACKAGE();
    for (const size_t size : {size_t(0), size_t(1000), size_t(65535)}) {
        SCOPED_TRACE(testing::Message() << "manual of " << size << " bytes");
        std::vector<uint8_t> manual(size);
        for (size_t i = 0; i < size; ++i) manual[i] = uint8_t('a' + i % 26);
        Scenario s = installer_scenario("\r\r");
        s.files = {File{"C:\\KEYQUILL.EXE", package_with_manual(manual)}};
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.console, success_console());
        EXPECT_EQ(o.exit_code, 0);
        std::vector<File> want = carried();
        want[2].data = manual;
        expect_files(drive_files(o, 'A'), sorted(want));
    }
}

TEST(InstallerRun, FloppyImageHoldsWhatTheInstallerWrites)
{
    REQUIRE_PACKAGE();
    const machine::Outcome o = machine::run(installer_scenario("\r\r"));
    ASSERT_EQ(o.exit_code, 0);
    std::vector<File> written = drive_files(o, 'A');
    std::vector<File> on_image = floppy_image_files(std::string(KEYQUILL_DOS_DIR) + "/keyquill.img");
    // The image lists them in writing order; compare as sets by path.
    std::sort(on_image.begin(), on_image.end(), [](const File& a, const File& b) { return a.path < b.path; });
    expect_files(on_image, written);
}

}  // namespace
