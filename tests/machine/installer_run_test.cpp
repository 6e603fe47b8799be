// KEYQUILL.EXE as shipped, on the emulated PC: the successful run, files
// already on the diskette, Ctrl-C at either prompt, DOS 1.x, and the
// host-made keyquill.img holding exactly what the installer writes.
#include <gtest/gtest.h>

#include "installer_expect.hpp"

namespace {

using namespace installer_expect;
using machine::Ending;
using machine::File;
using machine::Scenario;

TEST(InstallerRun, WritesTheFourFilesWithTheirStampsAndLeavesOthersAlone)
{
    REQUIRE_PACKAGE();
    Scenario s = installer_scenario("x \x1b\r7\r");  // stray keys at each prompt are dropped
    const File stranger = file("A:\\README.TXT", "someone else's\r\n", 0x1234, 0x0ABC);
    s.files.push_back(stranger);
    const machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, success_console());
    EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << " " << o.crash_reason;
    EXPECT_EQ(o.termination_type, 0);
    EXPECT_EQ(o.exit_code, 0);
    std::vector<File> want = installed();
    want.push_back(stranger);  // README.TXT sorts last
    expect_files(drive_files(o, 'A'), want);
    EXPECT_TRUE(o.notes.empty()) << o.notes.front();
}

TEST(InstallerRun, EmptiesAndRewritesFilesAlreadyThere)
{
    REQUIRE_PACKAGE();
    Scenario s = installer_scenario("\r\r");
    s.files.push_back(file("A:\\MACRO.COM", std::string(9000, '\xcc'), 0x0001, 0x0021));
    s.files.push_back(file("A:\\KEYQUILL.DOC", "old", 0x0001, 0x0021));
    s.files.push_back(file("A:\\PRINTDOC.BAT", std::string(70000, 'p'), 0x0001, 0x0021));
    const machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, success_console());
    EXPECT_EQ(o.exit_code, 0);
    expect_files(drive_files(o, 'A'), installed());
}

TEST(InstallerRun, DosTwoIsEnough)
{
    REQUIRE_PACKAGE();
    Scenario s = installer_scenario("\r\r");
    s.dos_major = 2;
    s.dos_minor = 0;
    const machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, success_console());
    EXPECT_EQ(o.exit_code, 0);
    expect_files(drive_files(o, 'A'), installed());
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
