// Every write of compile and decompile -o made to fail (a full disk, an I/O
// error, a disk that fills in the middle of a write) or followed by SIGKILL,
// one run for each write of a few representative runs. Whatever happens,
// the target holds its old bytes or the complete new file, a status of 0
// means the new file, and only a killed run may leave a temporary file.
#include <sys/stat.h>
#include <sys/xattr.h>
#include "host/fault_injection.hpp"
#include "program_folder.hpp"

namespace {

using namespace program_folder;

std::string large_source()
{
    // Data of some 2,000 bytes: several block writes of the compiler.
    std::string text = "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n";
    for (char c : std::string("QWERTYUIOPASDFGHJKLZXCVBNM"))
        text += std::string("{KEY}{ALT") + c + "}\r\n{START}echo " + c + "{ENTER}\tdir /w{ENTER}{STOP}\r\n";
    return text;
}

struct Scenario {
    const char* name;
    std::string command;  // what runs; TARGET.KEY is the file it writes
    std::string source;   // SOURCE.SRC
    std::optional<std::string> old_target;
    std::string input;  // standard input
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

const std::string demo_source = "{BREAK} {ON}\r\n{KEY}{F1}\r\n{START}dir{ENTER}{STOP}\r\n";

const Scenario scenarios[] = {
    {"compile_new", "\"$KEYQUILL\" compile SOURCE.SRC TARGET.KEY", demo_source, std::nullopt, ""},
    {"compile_over_old", "\"$KEYQUILL\" compile SOURCE.SRC TARGET.KEY", large_source(), "old bytes", ""},
    {"compile_error_over_old", "\"$KEYQUILL\" compile SOURCE.SRC TARGET.KEY",
     "{BREAK}={ON}\r\n{KEY}{F1}{START}a{STOP}{KEY}{F1}{START}b{STOP}\r\n", "old bytes", ""},
    {"compiler_over_old_after_enter", "\"$KEYQUILL_COMPILER\" SOURCE.SRC TARGET.KEY", large_source(), "old bytes", "\r"},
    {"decompile_new", "\"$KEYQUILL\" compile SOURCE.SRC DATA.KEY >/dev/null && "
                      "KEYQUILL_HOST_FAULT=$FAULT \"$KEYQUILL\" decompile DATA.KEY -o TARGET.KEY",
     large_source(), std::nullopt, ""},
    {"decompile_over_old", "\"$KEYQUILL\" compile SOURCE.SRC DATA.KEY >/dev/null && "
                           "KEYQUILL_HOST_FAULT=$FAULT \"$KEYQUILL\" decompile DATA.KEY -o TARGET.KEY",
     demo_source, "old source", ""},
};

struct FaultRuns : ProgramFolder, testing::WithParamInterface<Scenario> {
    Outcome run_with(const std::string& fault)
    {
        const Scenario& s = GetParam();
        put("SOURCE.SRC", s.source);
        fs::remove(dir / "TARGET.KEY");
        fs::remove(dir / "DATA.KEY");
        if (s.old_target) put("TARGET.KEY", *s.old_target);
        for (const std::string& name : names())
            if (name.rfind(".keyquill-", 0) == 0) fs::remove(dir / name);
        // Decompile scenarios inject into their second command only.
        bool second = s.command.find("$FAULT") != std::string::npos;
        std::string variable = std::string(second ? "FAULT" : sys::host::fault_variable) + "=" + fault;
        return run(variable + (second ? "; " : " ") + s.command, s.input);
    }
};

TEST_P(FaultRuns, TargetIsOldOrCompleteAtEveryWrite)
{
    const Scenario& s = GetParam();
    Outcome clean = run_with("");
    std::optional<std::string> complete = file("TARGET.KEY");
    bool compiles = clean.status == 0;
    ASSERT_TRUE(compiles || s.old_target) << clean.out << clean.err;
    if (compiles) {
        ASSERT_TRUE(complete && complete != s.old_target) << clean.out << clean.err;
    }
    // The writes a run makes: kill after the n-th until a run outlives n.
    unsigned writes = 0, injected_runs = 0;
    while (run_with(std::to_string(writes + 1) + ":kill").signal == SIGKILL) ++writes;
    ASSERT_GE(writes, 1u);
    for (const char* kind : {"enospc", "eio", "short=1", "kill"}) {
        for (unsigned n = 1; n <= writes; ++n) {
            std::string fault = std::to_string(n) + ":" + kind;
            Outcome r = run_with(fault);
            ++injected_runs;
            std::optional<std::string> left = file("TARGET.KEY");
            bool killed = r.signal == SIGKILL;
            EXPECT_TRUE(left == s.old_target || (compiles && left == complete)) << fault << "\n" << r.out << r.err;
            if (r.status == 0) {
                EXPECT_EQ(left, complete) << fault;
            }
            EXPECT_TRUE(killed || r.status != 0 || std::string(kind) == "kill") << fault << ": a lost write reported as success";
            EXPECT_EQ(file("SOURCE.SRC"), s.source) << fault;
            if (!killed) {
                for (const std::string& name : names()) EXPECT_NE(name.rfind(".keyquill-", 0), 0u) << fault << ": " << name;
            }
        }
    }
    std::printf("host fault injection, %s: %u writes, %u injected runs\n", s.name, writes, injected_runs);
}

// A failed write of the console report (banner, summary) never hides a
// written data file: status 3 is given only when the target is the complete
// new file, and a compile that goes through meets such a write.
TEST_P(FaultRuns, StatusThreeMeansTheNewFileAndALostReport)
{
    const Scenario& s = GetParam();
    Outcome clean = run_with("");
    std::optional<std::string> complete = file("TARGET.KEY");
    bool compiles = clean.status == 0;
    unsigned writes = 0, lost_reports = 0;
    while (run_with(std::to_string(writes + 1) + ":kill").signal == SIGKILL) ++writes;
    for (const char* kind : {"enospc", "eio"}) {
        for (unsigned n = 1; n <= writes; ++n) {
            std::string fault = std::to_string(n) + ":" + kind;
            Outcome r = run_with(fault);
            if (r.status != 3) continue;
            ++lost_reports;
            EXPECT_TRUE(compiles) << fault;
            EXPECT_EQ(file("TARGET.KEY"), complete) << fault;
            EXPECT_NE(r.err.find("standard output: "), std::string::npos) << fault << r.err;
        }
    }
    // Compiles print a report; decompile -o prints nothing to lose.
    bool reports = s.command.find("decompile") == std::string::npos;
    EXPECT_EQ(lost_reports > 0, reports && compiles) << lost_reports;
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultRuns, testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The calls that give the new file the old one's owner, group, mode and
// attributes, flush it and rename it, made to fail: the run says which
// failed, and the old file keeps its bytes and its mode.
struct MetadataFaults : ProgramFolder {};

TEST_F(MetadataFaults, AFailedCallKeepsTheOldFile)
{
    put("SOURCE.SRC", demo_source);
    ASSERT_EQ(run("\"$KEYQUILL\" compile SOURCE.SRC DATA.KEY").status, 0);
    struct Case {
        std::string fault, reason;
        bool root_only;  // the owner is another user's only for root
        bool attribute;  // the old file holds a user attribute
    };
    const Case cases[] = {
        {"fchmod:eperm", "its mode cannot be kept: Operation not permitted", false, false},
        {"fchown:eperm", "its owner and group cannot be kept: Operation not permitted", true, false},
        {"fsetxattr:eperm", "its extended attribute user.keyquill cannot be kept: Operation not permitted", false, true},
        {"fsetxattr:enotsup", "its extended attribute user.keyquill cannot be kept: Operation not supported", false, true},
        {"fsync:eio", "Input/output error", false, false},
        {"rename:eio", "Input/output error", false, false},
    };
    for (const Case& c : cases) {
        if (c.root_only && geteuid() != 0) continue;
        for (const char* command : {"compile SOURCE.SRC OLD.KEY", "decompile DATA.KEY -o OLD.KEY"}) {
            put("OLD.KEY", "old bytes");
            fs::path old = dir / "OLD.KEY";
            ASSERT_EQ(chmod(old.c_str(), 0644), 0);
            if (c.root_only) {
                ASSERT_EQ(chown(old.c_str(), 65534, 65534), 0);
            }
            if (c.attribute) {
                ASSERT_EQ(setxattr(old.c_str(), "user.keyquill", "kept", 4, 0), 0)
                    << "the scratch folder's filesystem keeps no user attributes";
            }
            Outcome r = run("KEYQUILL_HOST_FAULT=" + c.fault + " \"$KEYQUILL\" " + command);
            bool compile = std::string(command).rfind("compile", 0) == 0;
            EXPECT_EQ(r.status, 1) << c.fault << " " << command;
            EXPECT_EQ(r.err, "keyquill: OLD.KEY: " + std::string(compile ? "" : "cannot be written: ") + c.reason + "\n")
                << c.fault << " " << command;
            EXPECT_EQ(file("OLD.KEY"), "old bytes") << c.fault << " " << command;
            struct stat st;
            ASSERT_EQ(stat(old.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << c.fault << " " << command;
            for (const std::string& name : names())
                EXPECT_NE(name.rfind(".keyquill-", 0), 0u) << c.fault << " " << command << ": " << name;
        }
    }
}

}  // namespace
