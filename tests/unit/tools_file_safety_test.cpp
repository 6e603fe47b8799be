// keyquill and keyquill-compiler as scripts and shells treat them: broken
// pipes, signals, links, full devices, closed handles, long names, "-",
// devices as names and the terminal of the overwrite warning. Every file is
// left as it was or complete, and every failure is a non-zero status.
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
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
    // What runs a command as an ordinary user: root may write anything, so
    // its runs drop to nobody (the folder opened to it); others run as they are.
    std::string as_ordinary_user()
    {
        if (geteuid() != 0) return "";
        EXPECT_EQ(access("/usr/bin/setpriv", X_OK), 0) << "setpriv (util-linux) is needed to run as an ordinary user";
        EXPECT_EQ(chmod(dir.c_str(), 0777), 0);
        return "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // keyquill compile SLOW.SRC SLOW.KEY, standard handles on /dev/null and
    // no core file, its source a pipe that has given one line and stays
    // open (`writer`, -1 when it could not be opened): the compile waits
    // for the rest with its data file begun.
    pid_t start_slow_compile(int& writer)
    {
        writer = -1;
        if (mkfifo((dir / "SLOW.SRC").c_str(), 0600) != 0) return -1;
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            struct rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            execl(getenv("KEYQUILL"), "keyquill", "compile", "SLOW.SRC", "SLOW.KEY", nullptr);
            _exit(127);
        }
        writer = open((dir / "SLOW.SRC").c_str(), O_WRONLY);
        if (writer >= 0 && write(writer, "{BREAK} {ON}\r\n", 14) != 14) close(writer), writer = -1;
        return child;
    }
};

// The reader is gone before the first write: every write meets a closed pipe.
// A compile whose data file was written says so with status 3.
TEST_F(Files, ABrokenPipeEndsWithAFailureOnlyOnceTheDataFileIsComplete)
{
    const std::pair<const char*, const char*> cases[] = {
        {"compile DEMO.SRC P.KEY", "3\n"}, {"decompile DEMO.KEY", "1\n"}, {"list DEMO.KEY", "1\n"}};
    for (const auto& [command, status] : cases) {
        Outcome r = run("{ sleep 0.2; \"$KEYQUILL\" " + std::string(command) + "; echo $? > STATUS; } | true");
        EXPECT_EQ(file("STATUS"), status) << command;
        EXPECT_EQ(r.err, "") << command;  // quietly
    }
    EXPECT_EQ(file("P.KEY"), demo_data);
}

// A source that never ends (a pipe kept open) holds the compile while the
// data file is being written; SIGTERM then leaves the old data file and no
// temporary file behind.
TEST_F(Files, ACompileStoppedBySigtermLeavesTheOldDataFile)
{
    put("SLOW.KEY", "old");
    int writer;
    pid_t child = start_slow_compile(writer);
    ASSERT_GE(writer, 0);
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
            // 3: the data file was written, only its report is lost.
            EXPECT_EQ(r.status, std::string(command).rfind("compile", 0) == 0 ? 3 : 1) << command << redirect;
            std::string reason = *redirect == '>' && redirect[1] == ' ' ? "No space left on device" : "Bad file descriptor";
            EXPECT_EQ(r.err, "keyquill: standard output: " + reason + "\n") << command << redirect;
        }
    }
    // The compile itself went through: only its report was lost.
    EXPECT_EQ(file("OUT.KEY"), demo_data);
    EXPECT_EQ(run("\"$KEYQUILL_COMPILER\" DEMO.SRC OUT2.KEY > /dev/full").status, 3);
}

TEST_F(Files, ClosedStandardHandlesNeverBecomeTheDataFile)
{
    Outcome r = run("\"$KEYQUILL\" compile DEMO.SRC C5.KEY <&- >&- 2>&-");
    EXPECT_EQ(r.status, 3);  // the report could not be shown, the data file was written
    EXPECT_EQ(file("C5.KEY"), demo_data);
    EXPECT_EQ(run("\"$KEYQUILL_COMPILER\" DEMO.SRC C6.KEY <&- >&-").status, 3);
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

// /dev/stdout and /dev/fd/N name a descriptor: a pipe is written as it is
// open, never replaced by a rename nor given ".KEY". One open on a regular
// file (a log, a file opened 3>) is refused: only a device, pipe or socket
// is written in place. The names are links of the scratch folder, so a
// fault here can touch nothing outside it.
TEST_F(Files, DescriptorNamesAreWrittenThroughTheDescriptor)
{
    fs::create_symlink("/dev/stdout", dir / "STDOUT");
    fs::create_symlink("/dev/fd/3", dir / "FD3");
    put("LOG", "log line\n");
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o STDOUT >> LOG").status, 1);
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o FD3 3>> LOG").status, 1);
    EXPECT_EQ(file("LOG"), "log line\n");
    Outcome piped = run("{ \"$KEYQUILL\" decompile DEMO.KEY -o STDOUT; echo $? > STATUS; } | cat");
    EXPECT_EQ(piped.out, demo_back) << piped.err;
    EXPECT_EQ(file("STATUS"), "0\n");
    Outcome compiled = run("\"$KEYQUILL\" compile DEMO.SRC FD3 3> GOT");
    EXPECT_EQ(compiled.status, 1) << compiled.err;
    EXPECT_EQ(compiled.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(file("GOT"), "");
    Outcome through_pipe = run("{ \"$KEYQUILL\" compile DEMO.SRC FD3 3>&1 >/dev/null; echo $? > STATUS; } | cat > GOT");
    EXPECT_EQ(file("STATUS"), "0\n") << through_pipe.err;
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

// What the run prints on standard output never lands in the file it reads:
// a standard output opened on the input (1<>, >>, through a link) is refused
// before a byte is written, whatever the command.
TEST_F(Files, StandardOutputOnTheInputIsRefused)
{
    fs::create_symlink("DEMO.KEY", dir / "SOFT.KEY");
    fs::create_hard_link(dir / "DEMO.KEY", dir / "HARD.KEY");
    const std::pair<std::string, std::string> cases[] = {
        {"\"$KEYQUILL\" decompile DEMO.KEY 1<>DEMO.KEY", "keyquill: standard output: is the same file as DEMO.KEY"},
        {"\"$KEYQUILL\" decompile DEMO.KEY >> DEMO.KEY", "keyquill: standard output: is the same file as DEMO.KEY"},
        {"\"$KEYQUILL\" decompile DEMO.KEY -o - 1<>DEMO.KEY", "keyquill: standard output: is the same file as DEMO.KEY"},
        {"\"$KEYQUILL\" decompile - < DEMO.KEY 1<>DEMO.KEY", "keyquill: standard output: is the same file as standard input"},
        {"\"$KEYQUILL\" decompile SOFT.KEY >> HARD.KEY", "keyquill: standard output: is the same file as SOFT.KEY"},
        {"\"$KEYQUILL\" decompile DEMO.KEY -o /dev/fd/5 5<>DEMO.KEY", "keyquill: /dev/fd/5: is the same file as DEMO.KEY"},
        {"\"$KEYQUILL\" list DEMO.KEY >> DEMO.KEY", "keyquill: standard output: is the same file as DEMO.KEY"},
        {"\"$KEYQUILL\" check DEMO.KEY 1<>DEMO.KEY", "keyquill: standard output: is the same file as DEMO.KEY"},
        {"\"$KEYQUILL\" compile DEMO.SRC OUT.KEY 1<>DEMO.SRC", "keyquill: standard output: is the same file as DEMO.SRC"},
        {"\"$KEYQUILL\" compile DEMO.SRC OUT.KEY >> DEMO.SRC", "keyquill: standard output: is the same file as DEMO.SRC"},
        {"\"$KEYQUILL_COMPILER\" DEMO.SRC OUT.KEY 1<>DEMO.SRC",
         "keyquill-compiler: standard output: is the same file as DEMO.SRC"},
    };
    for (const auto& [command, message] : cases) {
        put("DEMO.KEY", demo_data);  // in place: the links stay links of it
        put("DEMO.SRC", demo_source);
        Outcome r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, message + "; nothing written\n") << command;
        EXPECT_EQ(file("DEMO.KEY"), demo_data) << command;
        EXPECT_EQ(file("DEMO.SRC"), demo_source) << command;
        EXPECT_FALSE(file("OUT.KEY")) << command;
    }
    // Standard output on another file is no refusal.
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY > BACK.SRC").status, 0);
    EXPECT_EQ(file("BACK.SRC"), demo_back);
}

// When the data goes where standard output leads, the compiler's report
// goes to standard error, so that data and report never share a file or
// pipe; when standard error leads there too, the run is refused.
TEST_F(Files, DataOnStandardOutputSendsTheReportToStandardError)
{
    fs::create_symlink("/dev/stdout", dir / "STDOUT");
    for (const char* program : {"\"$KEYQUILL\" compile", "\"$KEYQUILL_COMPILER\""}) {
        for (const char* data : {"/dev/stdout", "STDOUT", "/dev/fd/1"}) {
            std::string command = std::string(program) + " DEMO.SRC " + data;
            Outcome r = run("{ " + command + "; echo $? > STATUS; } | cat > GOT");
            EXPECT_EQ(file("STATUS"), "0\n") << command << r.err;
            EXPECT_EQ(file("GOT"), demo_data) << command;
            EXPECT_NE(r.err.find("Keyquill; Version 1.00"), std::string::npos) << command << r.err;
            EXPECT_NE(r.err.find("Compile complete."), std::string::npos) << command << r.err;
        }
        // The very file standard output is open on, named as itself (the
        // compiler alone waits for Enter before replacing it).
        Outcome same = run(std::string(program) + " DEMO.SRC SO.KEY > SO.KEY", "\r");
        EXPECT_EQ(same.status, 0) << program << same.err;
        EXPECT_EQ(file("SO.KEY"), demo_data) << program;
        EXPECT_NE(same.err.find("Compile complete."), std::string::npos) << program << same.err;
        // Standard error there too: nothing but the refusal reaches the pipe.
        Outcome both = run("{ " + std::string(program) + " DEMO.SRC /dev/stdout 2>&1; echo $? > STATUS; } | cat > GOT");
        EXPECT_EQ(file("STATUS"), "1\n") << program;
        std::string who = std::string(program).find("COMPILER") != std::string::npos ? "keyquill-compiler" : "keyquill";
        EXPECT_EQ(file("GOT"), who + ": /dev/stdout: standard output and standard error both lead there; nothing written\n");
    }
    // /dev/stdout open on a regular file is a descriptor's name for a
    // regular file: refused, and the file holds neither report nor data.
    Outcome to_file = run("\"$KEYQUILL\" compile DEMO.SRC /dev/stdout > SO.KEY");
    EXPECT_EQ(to_file.status, 1);
    EXPECT_EQ(file("SO.KEY"), "");
    EXPECT_NE(to_file.err.find("/dev/stdout: leads through a descriptor to a regular file"), std::string::npos) << to_file.err;
    // A device such as /dev/null is no file to share: the report stays.
    Outcome null = run("\"$KEYQUILL\" compile DEMO.SRC /dev/null > /dev/null");
    EXPECT_EQ(null.status, 0);
    EXPECT_EQ(null.err, "");
}

// A descriptor's name (/dev/fd/N, /proc/PID/fd/N, a link to one) that leads
// to a regular file is refused before anything is written: such a file is
// never written in place, a failing or sound compile alike.
TEST_F(Files, DescriptorNamesOfRegularFilesAreRefused)
{
    const std::string old = "thirty-five bytes of an old file..\n";
    fs::create_symlink("/dev/fd/5", dir / "FD5");
    // Another process's descriptor: a sleep holding V.KEY open.
    const std::string other = "sleep 5 9<>V.KEY & holder=$!; until [ -e /proc/$holder/fd/9 ]; do sleep 0.01; done; ";
    const std::string end = "; status=$?; kill $holder; exit $status";
    const std::string cases[] = {
        "\"$KEYQUILL\" compile BAD.SRC /dev/fd/5 5<>V.KEY",
        "\"$KEYQUILL\" compile DEMO.SRC /dev/fd/5 5<>V.KEY",
        "\"$KEYQUILL\" compile DEMO.SRC /dev/fd/5 5>>V.KEY",
        "\"$KEYQUILL\" compile DEMO.SRC FD5 5<>V.KEY",
        "\"$KEYQUILL_COMPILER\" BAD.SRC /dev/fd/5 5<>V.KEY",
        "\"$KEYQUILL\" compile DEMO.SRC /proc/self/fd/5 5<>V.KEY",
        other + "\"$KEYQUILL\" compile BAD.SRC /proc/$holder/fd/9" + end,
        "\"$KEYQUILL\" decompile DEMO.KEY -o /dev/fd/5 5<>V.KEY",
        other + "KEYQUILL_HOST_FAULT=1:eio \"$KEYQUILL\" decompile DEMO.KEY -o /proc/$holder/fd/9" + end,
    };
    for (const std::string& command : cases) {
        put("V.KEY", old);
        Outcome r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(file("V.KEY"), old) << command;
        const std::string reason = ": leads through a descriptor to a regular file: name the file itself\n";
        EXPECT_EQ(r.err.size() > reason.size() ? r.err.substr(r.err.size() - reason.size()) : r.err, reason) << command;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << r.err;
    }
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "FD5", "V.KEY"}));
}

// A non-root user replacing a file it may write but does not own: the new
// file could not be its owner's, so it is not kept.
TEST_F(Files, AFileWhoseOwnerCannotBeKeptIsNotReplaced)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root: a file of another user is made here";
    std::string user = as_ordinary_user();
    for (const char* name : {"ROOTS.KEY", "ROOTS.SRC"}) {
        put(name, "root's");
        ASSERT_EQ(chmod((dir / name).c_str(), 0666), 0);
    }
    Outcome compiled = run(user + "\"$KEYQUILL\" compile DEMO.SRC ROOTS.KEY");
    EXPECT_EQ(compiled.status, 1);
    EXPECT_EQ(compiled.err, "keyquill: ROOTS.KEY: its owner and group cannot be kept: Operation not permitted\n");
    EXPECT_NE(compiled.out.find("Access denied for opening file:\r\n\"ROOTS.KEY\""), std::string::npos) << compiled.out;
    Outcome decompiled = run(user + "\"$KEYQUILL\" decompile DEMO.KEY -o ROOTS.SRC");
    EXPECT_EQ(decompiled.err,
              "keyquill: ROOTS.SRC: cannot be written: its owner and group cannot be kept: Operation not permitted\n");
    for (const char* name : {"ROOTS.KEY", "ROOTS.SRC"}) {
        struct stat st;
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << name;
        EXPECT_EQ(file(name), "root's") << name;
    }
    EXPECT_EQ(names(), (std::set<std::string>{"BAD.SRC", "DEMO.KEY", "DEMO.SRC", "ROOTS.KEY", "ROOTS.SRC"}));
}

// Extended attributes, so the ACL too, stay with a replaced file. tmpfs has
// them; the folder lives there.
struct FilesOnTmpfs : Files {
    void SetUp() override
    {
        parent = "/dev/shm";
        Files::SetUp();
    }
};

// An ACL that grants nobody (65534) reading, as the kernel stores it.
std::string acl_granting_nobody()
{
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 4, 65534}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string value("\x02\x00\x00\x00", 4);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return value;
}

std::map<std::string, std::string> attributes(const fs::path& path)
{
    std::map<std::string, std::string> found;
    char names[1024];
    ssize_t n = listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1) {
        char value[512];
        ssize_t size = getxattr(path.c_str(), names + at, value, sizeof value);
        found[names + at] = std::string(value, size > 0 ? size_t(size) : 0);
    }
    return found;
}

TEST_F(FilesOnTmpfs, ExtendedAttributesAndTheAclAreKept)
{
    struct statfs fs_info;
    ASSERT_EQ(statfs(dir.c_str(), &fs_info), 0);
    ASSERT_EQ(fs_info.f_type, TMPFS_MAGIC) << "/dev/shm is no tmpfs here";
    // trusted.* needs root; an ordinary user's own attributes are user.*.
    const char* own_attribute = geteuid() == 0 ? "trusted.keyquill" : "user.keyquill";
    for (const char* name : {"OLD.KEY", "OLD.SRC"}) {
        put(name, "old");
        fs::path path = dir / name;
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        std::string acl = acl_granting_nobody();
        ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
            << "tmpfs here keeps no ACL: " << std::strerror(errno);
        ASSERT_EQ(setxattr(path.c_str(), own_attribute, "kept", 4, 0), 0)
            << "tmpfs here keeps no " << own_attribute << ": " << std::strerror(errno);
    }
    std::map<std::string, std::string> before = attributes(dir / "OLD.KEY");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(run("\"$KEYQUILL\" compile DEMO.SRC OLD.KEY").status, 0);
    EXPECT_EQ(run("\"$KEYQUILL\" decompile DEMO.KEY -o OLD.SRC").status, 0);
    EXPECT_EQ(file("OLD.KEY"), demo_data);
    EXPECT_EQ(file("OLD.SRC"), demo_back);
    for (const char* name : {"OLD.KEY", "OLD.SRC"}) {
        EXPECT_EQ(attributes(dir / name), before) << name;
        struct stat st;
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
}

// Links are followed by the kernel, so its rules hold: with
// fs.protected_symlinks on, a link that another user planted in a sticky,
// world-writable folder is not followed by root, and the file it names
// stays. The setting is the machine's own; it is turned on for the test
// and put back after.
struct ProtectedSymlinks : Files {
    std::string was;
    void SetUp() override
    {
        Files::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "needs root: a link of another user is made here";
        std::optional<std::string> setting = read_setting();
        ASSERT_TRUE(setting) << "no /proc/sys/fs/protected_symlinks: the kernel has no such rule";
        was = *setting;
        if (was != "1\n") {
            ASSERT_TRUE(write_setting("1")) << "fs.protected_symlinks cannot be turned on here";
        }
    }
    void TearDown() override
    {
        if (!was.empty() && was != "1\n") {
            EXPECT_TRUE(write_setting(was)) << "fs.protected_symlinks left on";
        }
        Files::TearDown();
    }
    static std::optional<std::string> read_setting()
    {
        std::ifstream in("/proc/sys/fs/protected_symlinks");
        if (!in) return std::nullopt;
        return read_file("/proc/sys/fs/protected_symlinks");
    }
    static bool write_setting(const std::string& value)
    {
        std::ofstream out("/proc/sys/fs/protected_symlinks");
        out << value;
        out.close();
        return bool(out);
    }
};

TEST_F(ProtectedSymlinks, ALinkOfAnotherUserInAStickyFolderIsNotFollowed)
{
    fs::create_directory(dir / "STICKY");
    ASSERT_EQ(chmod((dir / "STICKY").c_str(), 01777), 0);
    for (const char* name : {"STICKY/PRECIOUS.KEY", "STICKY/PRECIOUS.SRC"}) put(name, "precious");
    fs::create_symlink("PRECIOUS.KEY", dir / "STICKY/PLANTED.KEY");
    fs::create_symlink("PRECIOUS.SRC", dir / "STICKY/PLANTED.SRC");
    for (const char* name : {"STICKY/PLANTED.KEY", "STICKY/PLANTED.SRC"})
        ASSERT_EQ(lchown((dir / name).c_str(), 65534, 65534), 0);
    Outcome compiled = run("\"$KEYQUILL\" compile DEMO.SRC STICKY/PLANTED.KEY");
    EXPECT_EQ(compiled.status, 1);
    EXPECT_EQ(compiled.err, "keyquill: STICKY/PLANTED.KEY: Permission denied\n");
    expect_failure("decompile DEMO.KEY -o STICKY/PLANTED.SRC", "STICKY/PLANTED.SRC: cannot be written: Permission denied");
    EXPECT_EQ(file("STICKY/PRECIOUS.KEY"), "precious");
    EXPECT_EQ(file("STICKY/PRECIOUS.SRC"), "precious");
    EXPECT_TRUE(fs::is_symlink(dir / "STICKY/PLANTED.KEY"));
    // root's own link there is followed as ever.
    fs::create_symlink("PRECIOUS.KEY", dir / "STICKY/OWN.KEY");
    EXPECT_EQ(run("\"$KEYQUILL\" compile DEMO.SRC STICKY/OWN.KEY").status, 0);
    EXPECT_EQ(file("STICKY/PRECIOUS.KEY"), demo_data);
    EXPECT_TRUE(fs::is_symlink(dir / "STICKY/OWN.KEY"));
}

// A link to a file that does not exist is not followed: the file it would
// create is the link's choice, wherever it points.
TEST_F(Files, ALinkToAMissingFileIsNotFollowed)
{
    fs::create_symlink("ELSEWHERE.KEY", dir / "DANGLING.KEY");
    fs::create_symlink("ELSEWHERE.SRC", dir / "DANGLING.SRC");
    const std::string why = "is a link to a missing file, which is not followed";
    Outcome compiled = expect_failure("compile DEMO.SRC DANGLING.KEY", "DANGLING.KEY: " + why);
    EXPECT_NE(compiled.out.find("Access denied for opening file:\r\n\"DANGLING.KEY\""), std::string::npos) << compiled.out;
    expect_failure("decompile DEMO.KEY -o DANGLING.SRC", "DANGLING.SRC: cannot be written: " + why);
    EXPECT_FALSE(file("ELSEWHERE.KEY"));
    EXPECT_FALSE(file("ELSEWHERE.SRC"));
    EXPECT_TRUE(fs::is_symlink(dir / "DANGLING.KEY"));
}

// The exit status tells a script whether the data file changed: 3 when it
// was written and only the report was lost, 1 when it was not written.
TEST_F(Files, StatusThreeMeansTheDataFileWasWrittenButItsReportLost)
{
    const std::tuple<std::string, int, std::optional<std::string>> cases[] = {
        {"\"$KEYQUILL\" compile DEMO.SRC OUT.KEY > /dev/full", 3, demo_data},
        {"\"$KEYQUILL\" compile DEMO.SRC OUT.KEY >&-", 3, demo_data},
        {"\"$KEYQUILL_COMPILER\" DEMO.SRC OUT.KEY > /dev/full", 3, demo_data},
        {"\"$KEYQUILL\" compile BAD.SRC OUT.KEY > /dev/full", 1, std::nullopt},
        {"KEYQUILL_HOST_FAULT=rename:eio \"$KEYQUILL\" compile DEMO.SRC OUT.KEY > /dev/full", 1, std::nullopt},
        {"\"$KEYQUILL\" decompile DEMO.KEY -o OUT.KEY > /dev/full", 0, demo_back},
        {"\"$KEYQUILL\" decompile DEMO.KEY > /dev/full", 1, std::nullopt},
    };
    for (const auto& [command, status, written] : cases) {
        fs::remove(dir / "OUT.KEY");
        EXPECT_EQ(run(command).status, status) << command;
        EXPECT_EQ(file("OUT.KEY"), written) << command;
    }
}

// The reason told is the errno of the call that failed, and a full disk
// during a compile is told on standard error as every other file failure.
TEST_F(Files, ReasonsAreThoseOfTheFailingCall)
{
    std::string source = "{BREAK} {ON}\r\n";
    for (char c : std::string("ABCDEFGHIJ")) source += std::string("{KEY}{ALT") + c + "}{START}" + std::string(600, c) + "{STOP}\r\n";
    put("BIG.SRC", source);
    ASSERT_EQ(run("\"$KEYQUILL\" compile BIG.SRC BIG.KEY").status, 0);
    put("OLD.KEY", "old data");
    const std::pair<std::string, std::string> cases[] = {
        // Larger than an output buffer, and smaller.
        {"\"$KEYQUILL\" decompile BIG.KEY > /dev/full", "keyquill: standard output: No space left on device\n"},
        {"\"$KEYQUILL\" decompile DEMO.KEY > /dev/full", "keyquill: standard output: No space left on device\n"},
        {"ulimit -f 1; \"$KEYQUILL\" decompile BIG.KEY > OUT.SRC", "keyquill: standard output: File too large\n"},
        {"\"$KEYQUILL\" compile DEMO.SRC /dev/full", "keyquill: /dev/full: No space left on device\n"},
        {"\"$KEYQUILL_COMPILER\" DEMO.SRC /dev/full", "keyquill-compiler: /dev/full: No space left on device\n"},
        {"ulimit -f 1; \"$KEYQUILL\" compile BIG.SRC OLD.KEY", "keyquill: OLD.KEY: File too large\n"},
    };
    for (const auto& [command, message] : cases) {
        Outcome r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, message) << command;
        if (command.find("compile ") != std::string::npos && command.find("decompile") == std::string::npos) {
            EXPECT_NE(r.out.find("Disk is full. Compile cancelled."), std::string::npos) << command << r.out;
        }
    }
    EXPECT_EQ(file("OLD.KEY"), "old data");
}

// Every signal that ends a run and may be caught removes the temporary file
// and leaves the old data file; only SIGKILL cannot.
TEST_F(Files, EverySignalThatEndsACompileLeavesNoTemporaryFile)
{
    put("SLOW.KEY", "old");
    const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                           SIGPROF, SIGPWR,    SIGSTKFLT, SIGIO, SIGSYS,  SIGTRAP, SIGABRT, SIGSEGV, SIGBUS,
                           SIGILL,  SIGFPE,    SIGRTMIN, SIGRTMAX};
    for (int signal_number : signals) {
        fs::remove(dir / "SLOW.SRC");
        int writer;
        pid_t child = start_slow_compile(writer);
        ASSERT_GE(writer, 0);
        auto temporary_count = [&] {
            size_t n = 0;
            for (const std::string& name : names()) n += name.rfind(".keyquill-", 0) == 0;
            return n;
        };
        for (int i = 0; i < 500 && temporary_count() == 0; ++i) usleep(10000);
        EXPECT_EQ(temporary_count(), 1u) << strsignal(signal_number) << ": no temporary file appeared";
        kill(child, signal_number);
        int status;
        waitpid(child, &status, 0);
        close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << strsignal(signal_number);
        EXPECT_EQ(file("SLOW.KEY"), "old") << strsignal(signal_number);
        EXPECT_EQ(temporary_count(), 0u) << strsignal(signal_number);
    }
}

// A signal that ends the run at the overwrite prompt gives the terminal
// back as it was: echo, lines and signal keys. The signal comes once the
// terminal is seen without them: the run waits for its key.
TEST_F(Files, EverySignalAtThePromptGivesTheTerminalBack)
{
    for (const char* signal_name : {"USR1", "USR2", "ALRM", "TERM", "HUP", "PROF", "XCPU", "PWR"}) {
        put("OLD.KEY", "old");
        put("RUN.SH", "\"$KEYQUILL\" compile DEMO.SRC OLD.KEY < /dev/tty > LOG 2>&1 &\n"
                      "i=0; until stty -a | grep -q -- -icanon || [ $i -ge 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                      "stty -a > RAW; kill -" + std::string(signal_name) + " $!; wait $!; echo $? > STATUS\n"
                      "stty -a > STTY\n");
        Outcome r = run("/usr/bin/script -qec 'sh RUN.SH' /dev/null");
        ASSERT_TRUE(file("STTY") && file("RAW")) << signal_name << r.out << r.err;
        EXPECT_NE(file("RAW")->find("-icanon"), std::string::npos) << signal_name << ": the prompt never waited";
        std::string settings = " " + *file("STTY");
        std::replace(settings.begin(), settings.end(), '\n', ' ');
        for (const char* flag : {" icanon ", " echo ", " isig "})
            EXPECT_NE(settings.find(flag), std::string::npos) << signal_name << ":" << flag << settings;
        EXPECT_NE(file("STATUS"), "0\n") << signal_name;
        EXPECT_EQ(file("OLD.KEY"), "old") << signal_name;
    }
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

// A target whose own name is valid is written, however long its path: the
// temporary name is made in its directory, not spelled out beside it.
TEST_F(Files, ALongTargetPathIsWritten)
{
    for (size_t length : {size_t(4086), size_t(4095)}) {
        // Folders of 200 characters down to the length, then the file's name.
        std::string path = dir.string();
        const std::string leaf = "/T.KEY";
        while (length - path.size() > 250 + leaf.size()) {
            path += "/" + std::string(200, 'd');
            fs::create_directory(path);
        }
        path += "/" + std::string(length - path.size() - leaf.size() - 1, 'e');
        fs::create_directory(path);
        std::string target = path + leaf, source = path + "/T.SRC";
        ASSERT_EQ(target.size(), length);
        Outcome compiled = run("\"$KEYQUILL\" compile DEMO.SRC " + target);
        EXPECT_EQ(compiled.status, 0) << length << compiled.err;
        EXPECT_EQ(read_file(target), demo_data) << length;
        Outcome decompiled = run("\"$KEYQUILL\" decompile DEMO.KEY -o " + source);
        EXPECT_EQ(decompiled.status, 0) << length << decompiled.err;
        EXPECT_EQ(read_file(source), demo_back) << length;
        fs::remove_all(dir / std::string(200, 'd'));
    }
}

// A second -o is misuse, not the first one forgotten.
TEST_F(Files, ARepeatedOutputIsMisuse)
{
    Outcome twice = run("\"$KEYQUILL\" decompile DEMO.KEY -o A.SRC -o B.SRC");
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "keyquill: decompile writes one SOURCE: -o is given once (try 'keyquill --help')\n");
    EXPECT_FALSE(file("A.SRC"));
    EXPECT_FALSE(file("B.SRC"));
}

// A writable file in a directory its user may not write: the refusal names
// the directory, not the file.
TEST_F(Files, ARefusalByTheDirectoryNamesTheDirectory)
{
    std::string user = as_ordinary_user();
    fs::create_directory(dir / "RO");
    for (const char* name : {"RO/T.KEY", "RO/T.SRC"}) {
        put(name, "old");
        ASSERT_EQ(chmod((dir / name).c_str(), 0666), 0);
    }
    ASSERT_EQ(chmod((dir / "RO").c_str(), 0555), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"\"$KEYQUILL\" compile DEMO.SRC RO/T.KEY", "keyquill: RO/T.KEY: directory RO: Permission denied\n"},
        {"\"$KEYQUILL\" decompile DEMO.KEY -o RO/T.SRC",
         "keyquill: RO/T.SRC: cannot be written: directory RO: Permission denied\n"},
        {"cd RO && \"$KEYQUILL\" compile ../DEMO.SRC T.KEY", "keyquill: T.KEY: the current directory: Permission denied\n"},
    };
    for (const auto& [command, message] : cases) {
        Outcome r = run(user + "sh -c '" + command + "'");
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, message) << command;
    }
    EXPECT_EQ(file("RO/T.KEY"), "old");
    EXPECT_EQ(file("RO/T.SRC"), "old");
    ASSERT_EQ(chmod((dir / "RO").c_str(), 0755), 0);
}

// What waits for standard output's checks never waits for an answer: a
// program that drives the compiler through pipes sees each prompt before it
// types the name.
TEST_F(Files, APromptThroughAPipeIsShownBeforeItsAnswer)
{
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        dup2(to_child[0], 0), dup2(from_child[1], 1);
        close(to_child[1]), close(from_child[0]);
        execl(getenv("KEYQUILL_COMPILER"), "keyquill-compiler", nullptr);
        _exit(127);
    }
    close(to_child[0]), close(from_child[1]);
    std::string seen;
    // Reads until `text` has come (false after 10 s without it).
    auto wait_for = [&](const std::string& text) {
        for (int i = 0; i < 100 && seen.find(text) == std::string::npos; ++i) {
            pollfd p{from_child[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(from_child[0], buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, size_t(n));
        }
        return seen.find(text) != std::string::npos;
    };
    EXPECT_TRUE(wait_for("Enter source file [.SRC]: ")) << seen;
    ASSERT_EQ(write(to_child[1], "DEMO\r", 5), 5);
    EXPECT_TRUE(wait_for("Enter data file [DEMO.KEY]: ")) << seen;
    ASSERT_EQ(write(to_child[1], "PIPED\r", 6), 6);
    EXPECT_TRUE(wait_for("Compile complete.")) << seen;
    close(to_child[1]), close(from_child[0]);
    int status;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(file("PIPED.KEY"), demo_data);
}

}  // namespace
