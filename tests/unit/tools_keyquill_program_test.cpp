// keyquill and keyquill-compiler as a user runs them: help and version, exit
// codes and one-line complaints on standard error, compile identical to the
// compiler, paths past 126 characters, and the decompiled sources of the
// manual's samples and the tests' examples compiling back byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and zero bytes as they are. A file that cannot be opened reads as an
// empty string here, so a test that must tell missing from empty goes through Programs::file
// instead.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The programs are found from the test's own location, so the test runs from any working folder.
// Its executable must lie two folders below the build folder: /b/x/y/test gives /b/x/y, then /b/x,
// then /b.
const fs::path build_dir = fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
const fs::path keyquill = build_dir / "bin" / "keyquill";
const fs::path compiler = build_dir / "bin" / "keyquill-compiler";

const std::string demo_source =
    "{BREAK} {ON}\r\n"
    "{KEY}{F1}  lists the directory\r\n"
    "{START}dir{ENTER}{STOP}\r\n"
    "{KEY}{F2}  greets from the shell, then leaves it\r\n"
    "{START}ECHO Hello from a Keyquill macro>HELLO.TXT{ENTER}EXIT{ENTER}{STOP}\r\n";

struct Outcome {
    // The exit code as the shell passes it on, or -1 if the shell itself did not exit normally.
    int status;
    std::string out, err;
};

// Each test gets a new scratch folder, and the programs run inside it, so relative names in the
// arguments and in put() and file() mean the same files.
struct Programs : testing::Test {
    fs::path dir;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing build shows up
        // as this one message and not as a string of odd statuses.
        ASSERT_TRUE(fs::exists(keyquill)) << keyquill;
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/keyquill-tool-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const std::string& bytes)
    {
        fs::create_directories((dir / name).parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a program is started on it. An existing file is cut to the new contents.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // An absent file gives nullopt, which differs from an empty one. Two absent files compare
    // equal, which the comparison of both compilers relies on when neither leaves a data file.
    std::optional<std::string> file(const std::string& name)
    {
        if (!fs::exists(dir / name)) return std::nullopt;
        return read_file(dir / name);
    }

    // `program` with `args` (shell words) in the scratch folder, standard
    // input from a file: never a terminal.
    Outcome run(const fs::path& program, const std::string& args, const std::string& input = "")
    {
        put(".input", input);
        // The folder and program are quoted against the shell but args is not: it is split into
        // words and may carry quotes of its own. The redirections come last and reuse the same
        // three dot files on each run, so the results are read back at once.
        std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' " + args +
                              " < .input > .out 2> .err";
        int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir / ".out"), read_file(dir / ".err")};
    }
};

TEST_F(Programs, HelpAndVersionGoToStandardOutputAndExit0)
{
    const std::pair<const fs::path*, std::string> cases[] = {
        {&keyquill, "--help"}, {&keyquill, "compile --help"}, {&keyquill, "decompile --help"},
        {&keyquill, "list --help"}, {&keyquill, "check --help"}, {&compiler, "--help"},
        {&compiler, "-h"},
    };
    for (const auto& [program, args] : cases) {
        Outcome r = run(*program, args);
        EXPECT_EQ(r.status, 0) << args;
        // rfind with position 0 can match only at the start, so this tests for a prefix; text
        // found further on gives npos and fails.
        EXPECT_EQ(r.out.rfind("Usage: ", 0), 0u) << args << ": " << r.out;
        EXPECT_EQ(r.err, "") << args;
    }
    for (const char* args : {"--version", "compile --version", "check --version"}) {
        Outcome r = run(keyquill, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "keyquill (Keyquill) 1.00\n") << args;
    }
    EXPECT_EQ(run(compiler, "--version").out, "keyquill-compiler (Keyquill) 1.00\n");
    // An option must not be taken for a file name and given the extension of a data file.
    EXPECT_FALSE(file("--help.KEY"));
}

TEST_F(Programs, MisuseExits2WithOneLineOnStandardError)
{
    put("A.SRC", demo_source);
    // A.SRC exists, so "compile A.SRC" can fail only for its missing data name: without a terminal
    // that is misuse, while on one it is asked for. A.KEY does not exist, yet the status must be 2
    // and not the 1 of a missing file, so the arguments are judged first.
    for (const char* args : {"", "frobnicate", "compile", "compile A.SRC", "compile A B C",
                                    "decompile", "decompile A.KEY -o", "list A.KEY B.KEY", "check --bogus A.KEY",
                                    "decompile -x A.KEY"}) {
        Outcome r = run(keyquill, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;  // no banner, no prompt
        EXPECT_EQ(r.err.rfind("keyquill: ", 0), 0u) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    EXPECT_FALSE(file("A.KEY"));
}

TEST_F(Programs, CompileIsTheCompilerByteForByteAndWordForWord)
{
    const std::pair<std::string, std::string> sources[] = {
        {"DEMO.SRC", demo_source},
        {"ERR.SRC", "{BREAK}={ON}\r\n{KEY}{F1}{START}{XYZ}{STOP}\r\n{KEY}{F1}{START}b{STOP}\r\n"},
        {"EMPTY.SRC", ""},
        {"NOEXT.SRC", "{BREAK}={ON}{KEY}={F1}{START}a{STOP}"},
    };
    for (const auto& [name, text] : sources) {
        put(name, text);
        // The NOEXT case leaves out both extensions, so the programs must find NOEXT.SRC and write
        // OUT.KEY by themselves.
        std::string args = name == "NOEXT.SRC" ? "NOEXT OUT" : name + " OUT.KEY";
        fs::remove(dir / "OUT.KEY");
        Outcome expected = run(compiler, args);
        std::optional<std::string> expected_data = file("OUT.KEY");
        // Without this the second program would find the first one's data file and print the
        // overwrite warning, and the outputs would differ. A leftover file could also pass for a
        // fresh result.
        fs::remove(dir / "OUT.KEY");
        Outcome got = run(keyquill, "compile " + args);
        EXPECT_EQ(got.status, expected.status) << name;
        EXPECT_EQ(got.out, expected.out) << name;
        EXPECT_EQ(file("OUT.KEY"), expected_data) << name;
    }
    // OUT.KEY now holds keyquill's result for the last source, NOEXT.SRC. Fixed bytes catch a
    // fault that both programs share. The length is given because the data starts with a zero
    // byte, which would end a plain literal at once.
    EXPECT_EQ(file("OUT.KEY"), std::string("\x00\xFF\xFF\x00\x3B\x61\x1E\x00\x00", 9));
    Outcome missing = run(keyquill, "compile NOPE OUT");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("Source file not found:\r\n\"NOPE.SRC\""), std::string::npos);
}

TEST_F(Programs, WithoutATerminalAnExistingDataFileIsReplacedWithoutWaiting)
{
    put("A.SRC", demo_source);
    put("A.KEY", "old");
    Outcome r = run(keyquill, "compile A.SRC A.KEY");  // standard input is empty: no Enter to read
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("WARNING: A file with the same filename"), std::string::npos);
    // 3 leading bytes, then for each macro 2 for the key, 2 a word and 2 to end it: 3 + (2 + 8 +
    // 2) + (2 + 96 + 2) = 115, with the 4 and 48 words that list shows.
    EXPECT_EQ(file("A.KEY")->size(), 115u);
}

// On a terminal (script(1) gives it one) compile asks for what is missing,
// as COMPILER.COM does: here the data file, offered as A.KEY.
TEST_F(Programs, WithATerminalAMissingDataNameIsAskedFor)
{
    put("A.SRC", demo_source);
    // With -e script returns the status of the command it ran, and its own typescript goes to
    // /dev/null. The terminal's output arrives in r.out, and the single "\r" is the Enter that
    // accepts the offered name.
    Outcome r = run("/usr/bin/script", "-qec \"'" + keyquill.string() + "' compile A.SRC\" /dev/null", "\r");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Enter data file [A.KEY]: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Compile complete. Exiting to DOS."), std::string::npos) << r.out;
    EXPECT_EQ(file("A.KEY")->size(), 115u);
}

TEST_F(Programs, PathsLongerThanACommandTailWork)
{
    // The folder alone is 70 + 1 + 70 = 141 characters, while each part stays well below the usual
    // 255 limit for one name.
    std::string folder = std::string(70, 'd') + "/" + std::string(70, 'e');
    put(folder + "/DEMO.SRC", demo_source);
    ASSERT_GT(("compile " + folder + "/DEMO.SRC " + folder + "/DEMO.KEY").size(), 126u);
    Outcome c = run(compiler, folder + "/DEMO.SRC " + folder + "/BY_COMPILER");
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(run(keyquill, "compile " + folder + "/DEMO " + folder + "/DEMO").status, 0);
    EXPECT_EQ(file(folder + "/DEMO.KEY"), file(folder + "/BY_COMPILER.KEY"));
    EXPECT_EQ(run(keyquill, "decompile " + folder + "/DEMO.KEY -o " + folder + "/BACK.SRC").status, 0);
    EXPECT_EQ(run(keyquill, "compile " + folder + "/BACK.SRC " + folder + "/BACK.KEY").status, 0);
    EXPECT_EQ(file(folder + "/BACK.KEY"), file(folder + "/DEMO.KEY"));
    EXPECT_EQ(run(keyquill, "check " + folder + "/BACK.KEY").status, 0);
}

TEST_F(Programs, ListShowsTheDemosMacrosAsWritten)
{
    put("DEMO.SRC", demo_source);
    ASSERT_EQ(run(keyquill, "compile DEMO.SRC DEMO.KEY").status, 0);
    Outcome r = run(keyquill, "list DEMO.KEY");
    EXPECT_EQ(r.status, 0);
    // A word is one key: "dir" and {ENTER} make 4. The remarks after {F1} and {F2} in the source
    // do not appear, as they are not part of a macro.
    EXPECT_EQ(r.out,
              "Break:       on (Ctrl-Break stops a playing macro)\n"
              "Toggle key:  none\n"
              "Macros:      2\n"
              "\n"
              "Key   Words  Body\n"
              "{F1}      4  dir{ENTER}\n"
              "{F2}     48  ECHO Hello from a Keyquill macro>HELLO.TXT{ENTER}EXIT{ENTER}\n");
    Outcome check = run(keyquill, "check DEMO.KEY");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "DEMO.KEY: 2 macro(s), no fault\n");
}

TEST_F(Programs, FaultyOrMissingDataFilesExit1NamingTheFault)
{
    // The second declaration starts at offset 9 and the bytes run out after offset 14, so the
    // missing terminator is reported at 15, the size of the file.
    put("BAD.KEY", std::string("\x00\xFF\xFF\x00\x3B\x61\x1E\x00\x00\x00\x3C\x61\x1E\x62\x30", 15));
    put("NONAME.KEY", std::string("\x00\xFF\xFF\x00\x3B\x62\x1E\x00\x00", 9));
    const std::pair<std::string, std::string> cases[] = {
        {"check BAD.KEY", "keyquill: BAD.KEY: declaration without terminator at offset 15 (000Fh)\n"},
        {"list BAD.KEY", "keyquill: BAD.KEY: declaration without terminator at offset 15 (000Fh)\n"},
        {"decompile BAD.KEY -o BAD.SRC", "keyquill: BAD.KEY: declaration without terminator at offset 15 (000Fh)\n"},
        {"decompile NONAME.KEY -o BAD.SRC",
         "keyquill: NONAME.KEY: key word 1E62h that no expression key yields at offset 5 (0005h)\n"},
        {"check NOPE.KEY", "keyquill: NOPE.KEY: No such file or directory\n"},
    };
    for (const auto& [args, message] : cases) {
        Outcome r = run(keyquill, args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, message) << args;
        // The first macro of BAD.KEY is sound, yet list must print nothing of it: a fault further
        // on refuses the whole file.
        EXPECT_EQ(r.out, "") << args;
    }
    EXPECT_FALSE(file("BAD.SRC"));
    // The shared check passes what only the decompiler refuses.
    EXPECT_EQ(run(keyquill, "check NONAME.KEY").status, 0);
}

// Every sample of the manual, the fuzzer's seeds and the examples the tests
// compile: compiled, decompiled, compiled again, the two data files alike.
TEST_F(Programs, DecompiledSourcesCompileBackByteForByte)
{
    std::vector<std::pair<std::string, std::string>> sources = {
        {"DEMO.SRC", demo_source},
        {"SIX.SRC", "{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n"
                    "{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n"},
        {"FOUR.SRC", "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n{KEY}={CTRLA}\r\n{START}dir{ENTER}{STOP}\r\n"},
    };
    std::string large = "{BREAK}={ON}\r\n";
    for (char c : std::string("QWERTYUIOPASDFGHJKLZXCVBNM"))
        large += std::string("{KEY}{ALT") + c + "}\r\n{START}echo " + c + "{ENTER}\tdir /w{ENTER}{STOP}\r\n";
    sources.push_back({"LARGE.SRC", large});
    for (const fs::path& folder : {build_dir / "manual-samples", fs::path(KEYQUILL_FUZZ_SEEDS)})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() != ".txt")
                sources.push_back({entry.path().filename().string() + ".SRC", read_file(entry.path())});
    // Four sources come from above and at least six from the two folders together, so that empty
    // folders cannot let the test pass with little tried.
    ASSERT_GE(sources.size(), 4u + 3u + 3u);
    for (const auto& [name, text] : sources) {
        put(name, text);
        Outcome first = run(keyquill, "compile '" + name + "' FIRST.KEY");
        ASSERT_EQ(first.status, 0) << name << "\n" << first.out;
        Outcome back = run(keyquill, "decompile FIRST.KEY -o BACK.SRC");
        ASSERT_EQ(back.status, 0) << name << "\n" << back.err;
        ASSERT_EQ(run(keyquill, "compile BACK.SRC SECOND.KEY").status, 0) << name;
        EXPECT_EQ(file("SECOND.KEY"), file("FIRST.KEY")) << name << "\n" << *file("BACK.SRC");
        EXPECT_EQ(run(keyquill, "decompile SECOND.KEY").out, file("BACK.SRC")) << name;  // standard output alike
    }
}

}  // namespace
