// keyquill-compiler end to end in a scratch folder: names, prompts, the
// overwrite warning, the verdicts, and what is left on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include "compiler/driver_texts.hpp"

namespace {

namespace fs = std::filesystem;

// Ends in a line feed, so its six line feeds make the 7 source lines that the summaries below
// expect: the count starts at 1 and grows by one at each of them. The words after {ALT D} leave no
// trace in the data.
const std::string six_lines =
    "{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n"
    "{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n";
// The length 21 is passed because the bytes hold zeros, at which a plain literal would be cut off.
// Key words lie low byte first: {CTRLF10}, 6700h, is 00 67, {ALT D}, 2000h, is 00 20, and the "d"
// of the text, 2064h, is 64 20.
const std::string six_lines_data = std::string(
    "\x01\x00\x67\x00\x20\x64\x20\x69\x17\x72\x13\x20\x39\x2F\x35\x77\x11\x0D\x1C\x00\x00", 21);

std::string banner()
{
    // The text carries a "$" as its end mark, which does not reach the output, so the expected
    // banner stops before it.
    std::string text = keyquill::compiler::text_banner;
    return text.substr(0, text.find('$'));
}

const std::string compiling = "Compiling... please wait.\r\n\n";
// Begins with a blank because the tests put the error count directly before it, as in "1" +
// summary_failed.
const std::string summary_failed = " error(s) occurred.\r\n\r\nCompile unsuccessful. Fix error(s) and\r\n   try again.\r\n\n";
const std::string summary_ok = " macro(s) defined.\r\n\r\nCompile complete. Exiting to DOS.\r\n";
const std::string warning =
    "WARNING: A file with the same filename\r\nas your data file already exists! File\r\n"
    "will be overwritten. Press {ENTER} to\r\ncontinue, or {CTRL C} to cancel compile.\r\n\n";

// A missing file reads as an empty string here, which is why file() asks for existence first.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a scratch folder of its own, which run() makes the current folder, so names in
// the arguments and names given to put() and file() mean the same files.
struct Program : testing::Test {
    fs::path dir;
    fs::path program;

    void SetUp() override
    {
        // The program is found from the test binary's own path, three parents up: /b/tests/unit/x
        // leads to /b/bin/keyquill-compiler. Moving the test binary to another depth breaks this.
        program = fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "bin" /
                  "keyquill-compiler";
        ASSERT_TRUE(fs::exists(program)) << program;
        // A writable array, because mkdtemp replaces the X's in place with the name it chose.
        char pattern[] = "/tmp/keyquill-compiler-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a later run() starts the program.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::optional<std::string> file(const std::string& name)
    {
        // An absent file gives nullopt and an empty one gives "", so EXPECT_FALSE(file(...)) tests
        // for absence alone.
        if (!fs::exists(dir / name)) return std::nullopt;
        return read_file(dir / name);
    }

    // Runs the program with `args` and `input` on standard input; its exit code.
    int run(const std::string& args, const std::string& input = "")
    {
        put(".input", input);
        // The shell reads `args` unquoted, so it splits words, strips quotes and halves doubled
        // backslashes before the program sees them. Standard error is not captured in `output`.
        std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' " + args +
                              " < .input > .output";
        int status = std::system(command.c_str());
        output = read_file(dir / ".output");
        // An end that is no normal exit gives -1, so a test expecting a code other than 0 holds
        // for that too.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output;
};

TEST_F(Program, CompilesBothNamesFromTheCommandLineAndCopiesTheStamp)
{
    put("EX.SRC", six_lines);
    struct stat source_stat;
    ASSERT_EQ(::stat((dir / "EX.SRC").c_str(), &source_stat), 0);
    EXPECT_EQ(run("EX EX"), 0);
    EXPECT_EQ(output, banner() + compiling + "7 source line(s) read.\r\n1" + summary_ok);
    EXPECT_EQ(file("EX.KEY"), six_lines_data);
    struct stat data_stat;
    ASSERT_EQ(::stat((dir / "EX.KEY").c_str(), &data_stat), 0);
    // The data file may be a second older than its source but not newer: a source stamped at
    // second 13 gives 12, a difference of 1, and one stamped at second 12 gives 0.
    EXPECT_LE(source_stat.st_mtime - data_stat.st_mtime, 1);  // DOS keeps even seconds
    EXPECT_GE(source_stat.st_mtime - data_stat.st_mtime, 0);
}

TEST_F(Program, PromptsForBothNames)
{
    put("EX.SRC", six_lines);
    // The first empty line has no default to take and brings the source prompt again, after a
    // carriage return alone. EX then answers it, and the last empty line accepts the offered
    // EX.KEY.
    EXPECT_EQ(run("", "\nEX\n\n"), 0);
    EXPECT_EQ(output, banner() + "Enter source file [.SRC]: \r" + "Enter source file [.SRC]: EX\r\n" +
                          "Enter data file [EX.KEY]: \r\r\n\r\n" + compiling +
                          "7 source line(s) read.\r\n1" + summary_ok);
    EXPECT_EQ(file("EX.KEY"), six_lines_data);
}

TEST_F(Program, EmptyDefaultRepeatsTheDataPrompt)
{
    // Four backslashes in this literal are two in the command and one for the program. The offer
    // is the source text up to its first dot, here nothing, so an empty line cannot be accepted
    // and the prompt comes back. The missing source is reported only once the data name is known.
    EXPECT_EQ(run("..\\\\FOO", "\nOUT\n"), 1);
    EXPECT_EQ(output, banner() + "Enter data file [.KEY]: \r\r\n\r\n" + "Enter data file [.KEY]: OUT\r\r\n\r\n" +
                          "Source file not found:\r\n\"..\\FOO\"\r\nCompile cancelled.\r\n\r\n1" + summary_failed);
}

TEST_F(Program, SourceTextOf123And124Characters)
{
    std::string name123(123, 'A');
    EXPECT_EQ(run(name123, "BC\n"), 1);  // room for one character: C is refused with a beep, as by DOS
    EXPECT_EQ(output, banner() + "Enter data file [AA.KEY]: B\a\r\r\n\r\n" + "Source file not found:\r\n\"" +
                          name123 + ".SRC\"\r\nCompile cancelled.\r\n\r\n1" + summary_failed);
    // One character more is refused before a prompt is shown, so this run needs no input.
    EXPECT_EQ(run(std::string(124, 'A')), 1);
    EXPECT_EQ(output, banner() + "Command line too big.\r\nCompile cancelled.\r\n\r\n1" + summary_failed);
}

TEST_F(Program, OverwriteWarningWaitsForEnter)
{
    put("EX.SRC", six_lines);
    put("EX.KEY", "old");
    // The keys a, b and Esc are passed over without an echo; the line feed is what lets the
    // compile start.
    EXPECT_EQ(run("EX EX", "ab\x1b" "\n"), 0);
    EXPECT_EQ(output, banner() + warning + compiling + "7 source line(s) read.\r\n1" + summary_ok);
    EXPECT_EQ(file("EX.KEY"), six_lines_data);
}

TEST_F(Program, CtrlCAtTheWarningLeavesTheDataFile)
{
    put("EX.SRC", six_lines);
    put("EX.KEY", "old");
    // The old bytes survive, so the data file must not be opened for writing before the warning is
    // answered.
    EXPECT_NE(run("EX EX", "ab\x03"), 0);
    EXPECT_EQ(file("EX.KEY"), "old");
}

TEST_F(Program, CtrlCAtAPromptEndsTheRunWithTheLineAsTyped)
{
    put("EX.SRC", six_lines);
    // Ctrl-C is tried at the source prompt and then, with the source given as an argument, at the
    // data prompt. In the second case neither the offered EX.KEY nor the half-typed OU.KEY may
    // appear.
    EXPECT_NE(run("", "EX\x03"), 0);
    EXPECT_EQ(output, banner() + "Enter source file [.SRC]: EX^C\r\n");
    EXPECT_NE(run("EX", "OU\x03"), 0);
    EXPECT_EQ(output, banner() + "Enter data file [EX.KEY]: OU^C\r\n");
    EXPECT_FALSE(file("EX.KEY"));
    EXPECT_FALSE(file("OU.KEY"));
}

TEST_F(Program, SourceErrorsDeleteTheDataFile)
{
    // The compile stops at {STOP}, before the second line feed is taken, so 2 lines are reported
    // and not 3. The empty file below reports 1, the value the count starts with.
    put("BAD.SRC", "{BREAK}={ON}\r\n{KEY}{F1}{START}{STOP}\r\n");
    EXPECT_EQ(run("BAD BAD"), 1);
    EXPECT_EQ(output, banner() + compiling + "Empty macro defined:\r\n{F1}\r\nCompile cancelled.\r\n\r\n" +
                          "2 source line(s) read.\r\n1" + summary_failed);
    EXPECT_FALSE(file("BAD.KEY"));
    put("EMPTY.SRC", "");
    EXPECT_EQ(run("EMPTY EMPTY"), 1);
    EXPECT_EQ(output, banner() + compiling + "End of file encounter unexpected.\r\nCompile cancelled.\r\n\r\n" +
                          "1 source line(s) read.\r\n1" + summary_failed);
    EXPECT_FALSE(file("EMPTY.KEY"));
}

TEST_F(Program, ErrorCountIsTheReportsPrintedNotThePassedOverKeys)
{
    put("ERR.SRC", "{BREAK}={ON}\r\n{F5}{XYZ}{KEY}{ALT127}{ABC}{START}a{STOP}\r\n"
                   "{KEY}{F1}{START}{XYZ}{STOP}\r\n{KEY}{F1}{START}b{STOP}");
    EXPECT_EQ(run("ERR ERR"), 1);
    EXPECT_EQ(output, banner() + compiling +
                          "Macro cannot be defined with:\r\n{ALT127}\r\nThis occurred on line: 2\r\n\r\n" +
                          "Expression key not found:\r\n{XYZ}\r\nThis occurred on line: 3\r\n\r\n" +
                          "Macro Redefinition:\r\n{F1}\r\nThis occurred on line: 4\r\n\r\n" +
                          "4 source line(s) read.\r\n3" + summary_failed);
    EXPECT_FALSE(file("ERR.KEY"));
}

TEST_F(Program, DataFileNamingTheSourceIsRefusedBeforeAnythingIsCreated)
{
    put("SELF.SRC", six_lines);
    // The two names differ in case alone, so on a case-sensitive disk they would be two files; the
    // comparison has to ignore case to refuse this. The report shows the name as typed.
    EXPECT_EQ(run("SELF.SRC self.src"), 1);
    EXPECT_EQ(output, banner() + "Access denied for opening file:\r\n\"self.src\"\r\nCompile cancelled.\r\n\r\n1" +
                          summary_failed);
    EXPECT_EQ(file("SELF.SRC"), six_lines);
}

// Another spelling of the source, or another name of its inode, is refused
// just as the same spelling: nothing created, the source untouched.
TEST_F(Program, DataFileReachingTheSourceByAnotherNameIsRefused)
{
    fs::create_directory(dir / "SUB");
    put("DP.SRC", six_lines);
    // A hard link shares no spelling with DP.SRC, so comparing names cannot find it; the files
    // themselves have to be compared.
    fs::create_hard_link(dir / "DP.SRC", dir / "LINK.SRC");
    for (const std::string& data : std::vector<std::string>{"./DP.SRC", "SUB/../DP.SRC", (dir / "DP.SRC").string(), "LINK.SRC"}) {
        EXPECT_EQ(run("DP.SRC '" + data + "'"), 1) << data;
        EXPECT_EQ(output, banner() + "Access denied for opening file:\r\n\"" + data +
                              "\"\r\nCompile cancelled.\r\n\r\n1" + summary_failed) << data;
        EXPECT_EQ(file("DP.SRC"), six_lines) << data;
    }
    // SUB is there so that "SUB/../DP.SRC" can be resolved, and must still be empty after the
    // refusals.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "SUB"), fs::directory_iterator()), 0);
    // A file of its own in another folder is compiled into.
    EXPECT_EQ(run("DP.SRC SUB/DP.SRC"), 0);
    EXPECT_EQ(file("SUB/DP.SRC"), six_lines_data);
    EXPECT_EQ(file("DP.SRC"), six_lines);
}

}  // namespace
