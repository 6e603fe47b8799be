// keyquill and keyquill-compiler as scripts and shells treat them: broken
// pipes, signals, links, full devices, closed handles, long names, "-",
// devices as names and the terminal of the overwrite warning. Every file is
// left as it was or complete, and every failure is a non-zero status.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include "host/fault_injection.hpp"
#include "program_folder.hpp"

namespace {

using namespace program_folder;

const std::string demo_source =
    "{BREAK} {ON}\r\n"
    "{KEY}{F1}  lists the directory\r\n"
    "{START}dir{ENTER}{STOP}\r\n";
const std::string demo_data = std::string("\x00\xFF\xFF\x00\x3B\x64\x20\x69\x17\x72\x13\x0D\x1C\x00\x00", 15);
const std::string demo_back = "{BREAK}={ON}\r\n{KEY}{F1}\r\n{START}dir{ENTER}{STOP}\r\n";
const std::string bad_source = "{BREAK} {ON}\r\n{KEY}{F1}{START}{XYZ}{STOP}\r\n";

struct Files : ProgramFolder {
    void SetUp() override
    {
        ProgramFolder::SetUp();
        put("DEMO.SRC", demo_source);
        put("DEMO.KEY", demo_data);
        put("BAD.SRC", bad_source);
    }
    // keyquill with `args` fails with status 1 and the one line `message`.
    Outcome expect_failure(const std::string& args, const std::string& message)
    {
        Outcome r = run("\"$KEYQUILL\" " + args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "keyquill: " + message + "\n") << args;
        return r;
    }
};

// The reader is gone before the first write: every write meets a closed pipe.
TEST_F(Files, ABrokenPipeEndsWithAFailureOnlyOnceTheDataFileIsComplete)
{
    for (const char* command : {"compile DEMO.SRC P.KEY", "decompile DEMO.KEY", "list DEMO.KEY"}) {
        Outcome r = run("{ sleep 0.2; \"$KEYQUILL\" " + std::string(command) + "; echo $? > STATUS; } | true");
        EXPECT_EQ(file("STATUS"), "1\n") << command;
        EXPECT_EQ(r.err, "") << command;  // quietly
    }
    EXPECT_EQ(file("P.KEY"), demo_data);
}

// A source that never ends (a pipe kept open) holds the compile while the
// data file is being written; SIGTERM then leaves the old data file and no
// temporary file behind.
TEST_F(Files, ACompileStoppedBySigtermLeavesTheOldDataFile)
{
    ASSERT_EQ(mkfifo((dir / "SLOW.SRC").c_str(), 0600), 0);
    put("SLOW.KEY", "old");
    pid_t child = fork();
    if (child == 0) {
        ASSERT_EQ(chdir(dir.c_str()), 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        execl(getenv("KEYQUILL"), "keyquill", "compile", "SLOW.SRC", "SLOW.KEY", nullptr);
        _exit(127);
    }
    int writer = open((dir / "SLOW.SRC").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "{BREAK} {ON}\r\n", 14), 14);
    // Wait for the temporary file: the compile is under way.
    for (int i = 0; i < 500 && names().size() < 6; ++i) usleep(10000);
    EXPECT_EQ(names().size(), 6u) << "no temporary file appeared";
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(file("SLOW.KEY"), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "SLOW.KEY", "SLOW.SRC"}));
}

// A failed compile leaves every name of an existing data file as it was; a
// sound one replaces the file a symbolic link names and keeps the link.
TEST_F(Files, LinksToTheDataFileAreNeverWrittenThroughByAFailedCompile)
{
    put("PRECIOUS.TXT", "precious");
    fs::create_symlink("PRECIOUS.TXT", dir / "LINK.KEY");
    fs::create_hard_link(dir / "PRECIOUS.TXT", dir / "HARD.KEY");
    for (const char* data : {"LINK.KEY", "HARD.KEY"}) {
        EXPECT_EQ(run("\"$KEYQUILL\" compile BAD.SRC " + std::string(data)).status, 1) << data;
        EXPECT_EQ(file("PRECIOUS.TXT"), "precious") << data;
        EXPECT_EQ(file(data), "precious") << data;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.KEY"));
    EXPECT_EQ(run("\"$KEYQUILL\" compile DEMO.SRC LINK.KEY").status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.KEY"));
    EXPECT_EQ(file("PRECIOUS.TXT"), demo_data);
    EXPECT_EQ(file("HARD.KEY"), "precious");  // another name of the old file keeps the old bytes
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "HARD.KEY", "LINK.KEY", "PRECIOUS.TXT"}));
}

TEST_F(Files, ACompileErrorKeepsAnExistingDataFileAsItWas)
{
    put("OLD.KEY", demo_data);
    ASSERT_EQ(chmod((dir / "OLD.KEY").c_str(), 0640), 0);
    Outcome r = run("\"$KEYQUILL\" compile BAD.SRC OLD.KEY");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Compile unsuccessful."), std::string::npos);
    EXPECT_EQ(file("OLD.KEY"), demo_data);
    EXPECT_EQ(run("\"$KEYQUILL_COMPILER\" BAD.SRC OLD.KEY", "\r").status, 1);
    EXPECT_EQ(file("OLD.KEY"), demo_data);
    // A sound compile replaces it and keeps its permissions.
    EXPECT_EQ(run("\"$KEYQUILL\" compile DEMO.SRC OLD.KEY").status, 0);
    struct stat st;
    ASSERT_EQ(stat((dir / "OLD.KEY").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A replaced file keeps its owner and group: root compiling over another
// user's file, or a member over a group's shared file, leaves it theirs.
TEST_F(Files, AReplacedFileKeepsItsOwnerAndGroup)
{
    uid_t owner = geteuid() == 0 ? 65534 : geteuid();
    gid_t group = geteuid() == 0 ? 65534 : getegid();
    put("OLD.KEY", "old data");
    put("OLD.SRC", "old source");
    for (const char* name : {"OLD.KEY", "OLD.SRC"}) ASSERT_EQ(chown((dir / name).c_str(), owner, group), 0);
    EXPECT_EQ(run("\"$KEYQUILL\" compile DEMO.SRC OLD.KEY").status, 0);
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o OLD.SRC").status, 0);
    for (const char* name : {"OLD.KEY", "OLD.SRC"}) {
        struct stat st;
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner) << name;
        EXPECT_EQ(st.st_gid, group) << name;
    }
    EXPECT_EQ(file("OLD.KEY"), demo_data);
    EXPECT_EQ(file("OLD.SRC"), demo_back);
}

// A file its user may not write is not replaced behind its back by a rename
// in a writable folder: as on DOS, "Access denied" and the file stays. Root
// may write anything, so the runs drop to an ordinary user then.
TEST_F(Files, AReadOnlyTargetIsRefusedAndKept)
{
    std::string as_user;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as an ordinary user";
        as_user = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    }
    put("RO.KEY", "old data");
    put("RO.SRC", "old source");
    for (const char* name : {"RO.KEY", "RO.SRC"}) ASSERT_EQ(chmod((dir / name).c_str(), 0444), 0);
    Outcome compiled = run(as_user + "\"$KEYQUILL\" compile DEMO.SRC RO.KEY");
    EXPECT_EQ(compiled.status, 1);
    EXPECT_NE(compiled.out.find("Access denied for opening file:\r\n\"RO.KEY\"\r\nCompile cancelled."), std::string::npos)
        << compiled.out;
    EXPECT_EQ(compiled.err, "keyquill: RO.KEY: Permission denied\n");
    EXPECT_EQ(file("RO.KEY"), "old data");
    Outcome decompiled = run(as_user + "\"$KEYQUILL\" decompile DEMO.KEY -o RO.SRC");
    EXPECT_EQ(decompiled.status, 1);
    EXPECT_EQ(decompiled.err, "keyquill: RO.SRC: cannot be written: Permission denied\n");
    EXPECT_EQ(file("RO.SRC"), "old source");
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "RO.KEY", "RO.SRC"}));
}

TEST_F(Files, DecompileOntoItsOwnInputIsRefusedHoweverNamed)
{
    fs::create_hard_link(dir / "DEMO.KEY", dir / "HARD.KEY");
    fs::create_symlink("DEMO.KEY", dir / "SOFT.KEY");
    fs::create_directory(dir / "SUB");
    const std::pair<std::string, std::string> cases[] = {
        {"decompile DEMO.KEY -o DEMO.KEY", "DEMO.KEY: is the same file as DEMO.KEY"},
        {"decompile DEMO.KEY -o ./SUB/../DEMO.KEY", "./SUB/../DEMO.KEY: is the same file as DEMO.KEY"},
        {"decompile DEMO.KEY -o HARD.KEY", "HARD.KEY: is the same file as DEMO.KEY"},
        {"decompile DEMO.KEY -o SOFT.KEY", "SOFT.KEY: is the same file as DEMO.KEY"},
        {"decompile SOFT.KEY -o DEMO.KEY", "DEMO.KEY: is the same file as SOFT.KEY"},
        {"decompile - -o DEMO.KEY < DEMO.KEY", "DEMO.KEY: is the same file as standard input"},
    };
    for (const auto& [args, message] : cases) {
        expect_failure(args, message + "; nothing written");
        EXPECT_EQ(file("DEMO.KEY"), demo_data) << args;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "SOFT.KEY"));
}

TEST_F(Files, CompileOntoItsOwnSourceGivesTheSameFileMessage)
{
    fs::create_symlink("DEMO.SRC", dir / "SOFT.SRC");
    for (std::string data : {"DEMO.SRC", "SOFT.SRC", "./DEMO.SRC"}) {
        Outcome r = expect_failure("compile DEMO.SRC " + data, data + ": is the same file as DEMO.SRC; nothing written");
        EXPECT_EQ(r.out.find("Access denied"), std::string::npos) << data;
        EXPECT_EQ(file("DEMO.SRC"), demo_source) << data;
    }
    // The compiler alone keeps COMPILER.COM's report and says why beside it.
    Outcome r = run("\"$KEYQUILL_COMPILER\" DEMO.SRC SOFT.SRC");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Access denied for opening file:\r\n\"SOFT.SRC\"\r\nCompile cancelled."), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "keyquill-compiler: SOFT.SRC: is the same file as DEMO.SRC; nothing written\n");
    EXPECT_EQ(file("DEMO.SRC"), demo_source);
}

TEST_F(Files, DecompileOutputIsCompleteOrTheOldFileStays)
{
    put("OLD.SRC", "old source");
    setenv(sys::host::fault_variable, "1:enospc", 1);
    expect_failure("decompile DEMO.KEY -o OLD.SRC", "OLD.SRC: cannot be written: No space left on device");
    unsetenv(sys::host::fault_variable);
    EXPECT_EQ(file("OLD.SRC"), "old source");
    EXPECT_EQ(run("KEYQUILL_HOST_FAULT=1:short=5 \"$KEYQUILL\" decompile DEMO.KEY -o NEW.SRC").status, 1);
    EXPECT_FALSE(file("NEW.SRC"));
    expect_failure("decompile DEMO.KEY -o NODIR/NEW.SRC", "NODIR/NEW.SRC: cannot be written: No such file or directory");
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o OLD.SRC").status, 0);
    EXPECT_EQ(file("OLD.SRC"), demo_back);
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "OLD.SRC"}));
}

// Past the file size limit (ulimit -f) a write fails like one to a full
// disk: reported, the old file kept, no temporary file left by a death.
TEST_F(Files, AFileSizeLimitIsAWriteErrorNotADeath)
{
    std::string source = "{BREAK} {ON}\r\n";
    for (char c : std::string("ABCDEFGHIJ")) source += std::string("{KEY}{ALT") + c + "}{START}" + std::string(200, c) + "{STOP}\r\n";
    put("BIG.SRC", source);
    ASSERT_EQ(run("\"$KEYQUILL\" compile BIG.SRC BIG.KEY").status, 0);
    put("OLD.KEY", "old data");
    put("OLD.SRC", "old source");
    Outcome compiled = run("ulimit -f 1; \"$KEYQUILL\" compile BIG.SRC OLD.KEY");
    EXPECT_EQ(compiled.status, 1) << compiled.err;
    EXPECT_NE(compiled.out.find("Disk is full. Compile cancelled."), std::string::npos) << compiled.out;
    EXPECT_EQ(file("OLD.KEY"), "old data");
    Outcome decompiled = run("ulimit -f 1; \"$KEYQUILL\" decompile BIG.KEY -o OLD.SRC");
    EXPECT_EQ(decompiled.status, 1);
    EXPECT_EQ(decompiled.err, "keyquill: OLD.SRC: cannot be written: File too large\n");
    EXPECT_EQ(file("OLD.SRC"), "old source");
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "BIG.KEY", "BIG.SRC", "DEMO.KEY", "DEMO.SRC", "OLD.KEY", "OLD.SRC"}));
}

TEST_F(Files, OutputToAFullDeviceOrAClosedHandleIsAFailure)
{
    const char* commands[] = {"decompile DEMO.KEY", "list DEMO.KEY", "check DEMO.KEY", "--help", "--version",
                              "compile DEMO.SRC OUT.KEY"};
    for (const char* command : commands) {
        for (const char* redirect : {"> /dev/full", ">&-"}) {
            Outcome r = run("\"$KEYQUILL\" " + std::string(command) + " " + redirect);
            EXPECT_EQ(r.status, 1) << command << redirect;
            std::string reason = *redirect == '>' && redirect[1] == ' ' ? "No space left on device" : "Bad file descriptor";
            EXPECT_EQ(r.err, "keyquill: standard output: " + reason + "\n") << command << redirect;
        }
    }
    // The compile itself went through: only its report was lost.
    EXPECT_EQ(file("OUT.KEY"), demo_data);
    EXPECT_EQ(run("\"$KEYQUILL_COMPILER\" DEMO.SRC OUT2.KEY > /dev/full").status, 1);
}

TEST_F(Files, ClosedStandardHandlesNeverBecomeTheDataFile)
{
    Outcome r = run("\"$KEYQUILL\" compile DEMO.SRC C5.KEY <&- >&- 2>&-");
    EXPECT_EQ(r.status, 1);  // the report could not be shown
    EXPECT_EQ(file("C5.KEY"), demo_data);
    EXPECT_EQ(run("\"$KEYQUILL_COMPILER\" DEMO.SRC C6.KEY <&- >&-").status, 1);
    EXPECT_EQ(file("C6.KEY"), demo_data);
}

TEST_F(Files, NamesOfAnyLengthArePrintedWhole)
{
    std::string long_name = std::string(200, 'n');
    Outcome r = run("\"$KEYQUILL\" compile " + long_name + " OUT");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Source file not found:\r\n\"" + long_name + ".SRC\"\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Internal program error."), std::string::npos);
    put(long_name + ".SRC", demo_source);
    EXPECT_EQ(run("\"$KEYQUILL\" compile " + long_name + " " + long_name).status, 0);
    EXPECT_EQ(file(long_name + ".KEY"), demo_data);
}

// Beside the compiler's own report, what the system said.
TEST_F(Files, FileFailuresSayWhatHappened)
{
    std::string too_long = std::string(300, 'x');
    fs::create_directory(dir / "FOLDER.KEY");
    const std::pair<std::string, std::string> compile_cases[] = {
        {"compile " + too_long + " OUT", too_long + ".SRC: File name too long"},
        {"compile DEMO.SRC " + too_long, too_long + ".KEY: File name too long"},
        {"compile FOLDER.KEY OUT", "FOLDER.KEY: Is a directory"},
        {"compile DEMO.SRC FOLDER.KEY", "FOLDER.KEY: Is a directory"},
    };
    for (const auto& [args, reason] : compile_cases)
        EXPECT_NE(expect_failure(args, reason).out.find("Compile cancelled."), std::string::npos) << args;
    put("EVEN.KEY", std::string(10, '\0'));
    put("HUGE.KEY", std::string(70000, '\0'));
    const std::pair<std::string, std::string> read_cases[] = {
        {"list FOLDER.KEY", "FOLDER.KEY: Is a directory"},
        {"check EVEN.KEY", "EVEN.KEY: size of 10 bytes (a data file holds an odd number of 9 to 65,533 bytes)"},
        {"decompile HUGE.KEY", "HUGE.KEY: size of 70000 bytes (a data file holds an odd number of 9 to 65,533 bytes)"},
    };
    for (const auto& [args, reason] : read_cases) expect_failure(args, reason);
}

TEST_F(Files, DashIsStandardInputAndOutput)
{
    EXPECT_EQ(run("\"$KEYQUILL\" check - < DEMO.KEY").out, "standard input: 1 macro(s), no fault\n");
    EXPECT_EQ(run("\"$KEYQUILL\" list - < DEMO.KEY").out.rfind("Break:       on", 0), 0u);
    EXPECT_EQ(run("\"$KEYQUILL\" decompile - < DEMO.KEY").out, demo_back);
    Outcome r = run("\"$KEYQUILL\" decompile DEMO.KEY -o -");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, demo_back);
    EXPECT_FALSE(file("-"));
    Outcome refused = run("\"$KEYQUILL\" check - < /dev/null");
    EXPECT_EQ(refused.err, "keyquill: standard input: size of 0 bytes (a data file holds an odd number of 9 to 65,533 bytes)\n");
    Outcome compile = run("\"$KEYQUILL\" compile - OUT.KEY < DEMO.SRC");
    EXPECT_EQ(compile.status, 2);
    EXPECT_FALSE(file("OUT.KEY"));
    EXPECT_FALSE(file("-.SRC"));
    // An empty name (an unset variable) is misuse, not ".KEY" or standard output.
    for (const char* args : {"compile DEMO.SRC ''", "compile '' OUT", "decompile DEMO.KEY -o ''"}) {
        Outcome empty = run("\"$KEYQUILL\" " + std::string(args));
        EXPECT_EQ(empty.status, 2) << args;
        EXPECT_EQ(empty.out, "") << args;
    }
    EXPECT_FALSE(file(".KEY"));
    EXPECT_EQ(run("\"$KEYQUILL\" -h").out.rfind("Usage: keyquill COMMAND", 0), 0u);
    EXPECT_EQ(run("\"$KEYQUILL\" list -h").out.rfind("Usage: keyquill list", 0), 0u);
}

// A device is written as it is named: no ".KEY", no warning, never removed.
// The failing compile reaches /dev/null through a link of the scratch
// folder, so that a fault here removes at most the link.
TEST_F(Files, ADeviceNameIsTakenAsGiven)
{
    fs::create_symlink("/dev/null", dir / "NULL");
    for (const char* program : {"\"$KEYQUILL\" compile", "\"$KEYQUILL_COMPILER\""}) {
        Outcome r = run(std::string(program) + " DEMO.SRC /dev/null");
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << program;
        EXPECT_EQ(run(std::string(program) + " BAD.SRC NULL").status, 1) << program;
        EXPECT_TRUE(fs::is_symlink(dir / "NULL")) << program;
    }
    EXPECT_FALSE(file("NULL.KEY"));
    EXPECT_FALSE(fs::exists("/dev/null.KEY"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // A named pipe, its reader started first: the data file comes through it.
    ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0600), 0);
    Outcome piped = run("cat PIPE > GOT & \"$KEYQUILL\" compile DEMO.SRC PIPE; status=$?; wait; exit $status");
    EXPECT_EQ(piped.status, 0) << piped.out << piped.err;
    EXPECT_EQ(piped.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(file("GOT"), demo_data);
    EXPECT_TRUE(fs::is_fifo(dir / "PIPE"));
    EXPECT_EQ(run("\"$KEYQUILL\" compile DEMO.SRC FOLDER").status, 0);  // an ordinary name still gets ".KEY"
    EXPECT_EQ(file("FOLDER.KEY"), demo_data);
}

// /dev/stdout and /dev/fd/N name a descriptor: it is written as it is open
// (appending to a log, into a pipe), never replaced by a rename nor given
// ".KEY". The names are links of the scratch folder, so a fault here can
// touch nothing outside it.
TEST_F(Files, DescriptorNamesAreWrittenThroughTheDescriptor)
{
    fs::create_symlink("/dev/stdout", dir / "STDOUT");
    fs::create_symlink("/dev/fd/3", dir / "FD3");
    put("LOG", "log line\n");
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o STDOUT >> LOG").status, 0);
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o FD3 3>> LOG").status, 0);
    EXPECT_EQ(file("LOG"), "log line\n" + demo_back + demo_back);
    Outcome piped = run("{ \"$KEYQUILL\" decompile DEMO.KEY -o STDOUT; echo $? > STATUS; } | cat");
    EXPECT_EQ(piped.out, demo_back) << piped.err;
    EXPECT_EQ(file("STATUS"), "0\n");
    Outcome compiled = run("\"$KEYQUILL\" compile DEMO.SRC FD3 3> GOT");
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(file("GOT"), demo_data);
    EXPECT_TRUE(fs::is_symlink(dir / "STDOUT") && fs::is_symlink(dir / "FD3"));
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "FD3", "GOT", "LOG", "STATUS", "STDOUT"}));
}

// Without a terminal nothing waits, and the warning promises no wait.
TEST_F(Files, WithoutATerminalTheWarningPromisesNoWait)
{
    put("OLD.KEY", "old");
    Outcome r = run("\"$KEYQUILL\" compile DEMO.SRC OLD.KEY");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("WARNING: A file with the same filename\r\nas your data file already exists! File\r\n"
                         "will be overwritten.\r\n\n"),
              std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Press {ENTER}"), std::string::npos);
    EXPECT_EQ(file("OLD.KEY"), demo_data);
}

// script(1) gives the program a terminal; its log is the terminal's bytes.
// The keys come late, once the program waits, so that only the program's
// own echo (none) could show them.
TEST_F(Files, OnATerminalTheWarningGoesThereAndTheKeyIsNotEchoed)
{
    put("OLD.KEY", "old");
    Outcome r = run("(sleep 1; printf 'q\\r') | /usr/bin/script -qec \"'$KEYQUILL' compile DEMO.SRC OLD.KEY > LOG\" /dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Press {ENTER} to"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('q'), std::string::npos) << r.out;
    EXPECT_EQ(file("LOG")->find("WARNING"), std::string::npos) << *file("LOG");
    EXPECT_NE(file("LOG")->find("Compile complete."), std::string::npos) << *file("LOG");
    EXPECT_EQ(file("OLD.KEY"), demo_data);
}

// The prompt for a missing name, like the warning, is shown where the name
// is typed, not in the log standard output goes to.
TEST_F(Files, OnATerminalThePromptGoesThereAndNotIntoTheLog)
{
    Outcome r = run("(sleep 1; printf 'Q\\r') | /usr/bin/script -qec \"'$KEYQUILL' compile DEMO.SRC > LOG\" /dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Enter data file [DEMO.KEY]: "), std::string::npos) << r.out;
    EXPECT_EQ(file("LOG")->find("Enter data file"), std::string::npos) << *file("LOG");
    EXPECT_NE(file("LOG")->find("Compile complete."), std::string::npos) << *file("LOG");
    EXPECT_EQ(file("Q.KEY"), demo_data);
}

// A name's control characters are escaped as the shell would read them
// back, so a name cannot forge a line nor drive the terminal.
TEST_F(Files, NamesInMessagesHaveTheirControlCharactersEscaped)
{
    const std::string forged = "X\nkeyquill: forged\x1b[31m";
    const std::string shown = "'X'$'\\n''keyquill: forged'$'\\033''[31m";
    setenv("FORGED", forged.c_str(), 1);
    const std::pair<std::string, std::string> cases[] = {
        {"check \"$FORGED.KEY\"", shown + ".KEY': No such file or directory"},
        {"list \"$FORGED.KEY\"", shown + ".KEY': No such file or directory"},
        {"decompile DEMO.KEY -o \"NODIR/$FORGED.SRC\"",
         "'NODIR/X'$'\\n''keyquill: forged'$'\\033''[31m.SRC': cannot be written: No such file or directory"},
        {"compile \"$FORGED.SRC\" OUT.KEY", shown + ".SRC': No such file or directory"},
        {"compile DEMO.SRC \"NODIR/$FORGED.KEY\"",
         "'NODIR/X'$'\\n''keyquill: forged'$'\\033''[31m.KEY': No such file or directory"},
    };
    for (const auto& [args, message] : cases) {
        Outcome r = expect_failure(args, message);
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << args;
    }
    // The compiler's own report keeps its frame, each such byte a "?".
    Outcome r = run("\"$KEYQUILL\" compile \"$FORGED.SRC\" OUT.KEY");
    EXPECT_NE(r.out.find("\"X?keyquill: forged?[31m.SRC\""), std::string::npos) << r.out;
    Outcome option = run("\"$KEYQUILL\" list \"-$FORGED\"");
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err, "keyquill: list: unknown option '-X'$'\\n''keyquill: forged'$'\\033''[31m' (try 'keyquill --help')\n");
    unsetenv("FORGED");
}

}  // namespace
