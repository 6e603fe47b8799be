// RECORD.COM as shipped, in the emulated PC, with KEYTEST.COM as the
// program whose reads are recorded: the learn-key rules, what reaches the
// program, the source written (new, appended, after failures), the
// buffer's end, /E, Ctrl-Break in the program, and a recorded source
// compiled by COMPILER.COM and played by MACRO.COM into the same program.
#include <gtest/gtest.h>
#include <cstdio>
#include "image_map.hpp"
#include "machine.hpp"

// Unicorn keeps a bitmap for each page where a program writes beside
// translated code, and never frees it: RECORD's buffer lies just below the
// program it runs. Only the engine's own allocations are suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn\n"; }

namespace {

using machine::Ending;
using machine::Fault;
using machine::FaultKind;
using machine::File;
using machine::Scenario;

constexpr uint16_t LEARN = 0x8300, F5 = 0x3F00, F6 = 0x4000, CTRL_F10 = 0x6700, ENTER = 0x1C0D, F11 = 0x8500,
                   GREY_UP = 0x48E0, a = 0x1E61, b = 0x3062, d = 0x2064, i = 0x1769, r = 0x1372;
constexpr uint16_t high_tone = 1193, low_tone = 4772;

const std::string learn_line =
    "Recording. Learn key: {ALT=}, then the macro's key; the learn key again ends the macro.\r\n";

// KEYTEST's line for a read (function 0, or 10h) that received `key`.
std::string got(uint16_t key, const char* function = "00")
{
    char line[32];
    std::snprintf(line, sizeof line, "%s AX=%04X KEPT\r\n", function, key);
    return line;
}

// KEYTEST.COM's tail for n requests of `function`.
std::string reads(int n, const char* function = "0")
{
    std::string tail = " KEYTEST.COM";
    for (int k = 0; k < n; ++k) tail += std::string(" ") + function;
    return tail;
}

Scenario recording(std::string tail, std::vector<uint16_t> keys, std::vector<File> files = {})
{
    files.push_back(machine::dos_file("RECORD.COM"));
    files.push_back(machine::dos_file("KEYTEST.COM"));
    return Scenario{.program = "RECORD.COM", .tail = std::move(tail), .files = std::move(files), .keys = std::move(keys)};
}

std::string text_of(const machine::Outcome& o, const char* path)
{
    const File* f = o.file(path);
    return f ? std::string(f->data.begin(), f->data.end()) : std::string("(absent)");
}

std::string source(const std::string& definitions) { return "{BREAK}={ON}\r\n" + definitions; }
std::string macro(const char* key, const std::string& body)
{
    return std::string("{KEY}{") + key + "} recorded keys\r\n{START}\r\n" + body + "{STOP}\r\n";
}

TEST(RecorderRecord, AMacroIsRecordedWhileTheProgramGetsItsKeys)
{
    machine::Outcome o = machine::run(recording(" F" + reads(5), {LEARN, F5, d, i, r, ENTER, LEARN, a}));
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.console, learn_line + got(d) + got(i) + got(r) + got(ENTER) + got(a) +
                             "1 macro recorded into \"F.SRC\".\r\n");
    EXPECT_EQ(text_of(o, "C:\\F.SRC"), source(macro("F5", "dir{ENTER}\r\n")));
    EXPECT_EQ(o.tones, (std::vector<uint16_t>{high_tone, high_tone, high_tone}));
    EXPECT_EQ(o.vectors[0x16].segment, machine::Machine::rom_segment);  // the hook is gone
    EXPECT_EQ(o.files.size(), 3u);  // no temporary file is left
}

struct Row {
    const char* what;
    std::string tail;
    std::vector<uint16_t> keys;
    std::string program_got;   // KEYTEST's lines
    std::string written;       // F.SRC, empty when none
    std::vector<uint16_t> tones;
};

TEST(RecorderRecord, LearnKeyRules)
{
    const std::vector<Row> rows = {
        {"a key that cannot be a macro key is waited past", reads(2), {LEARN, a, F5, b, LEARN, d},
         got(b) + got(d), source(macro("F5", "b\r\n")), {high_tone, low_tone, high_tone, high_tone}},
        {"the learn key while naming cancels", reads(2), {LEARN, LEARN, a, b}, got(a) + got(b), "",
         {high_tone, high_tone, high_tone}},
        {"an empty macro is dropped", reads(1), {LEARN, F5, LEARN, a}, got(a), "", {high_tone, high_tone, high_tone}},
        {"a key recorded twice keeps the later macro", reads(3), {LEARN, F5, a, LEARN, LEARN, F6, b, LEARN, LEARN, F5, d, LEARN},
         got(a) + got(b) + got(d), source(macro("F6", "b\r\n") + macro("F5", "d\r\n")),
         {high_tone, high_tone, high_tone, high_tone, high_tone, high_tone, high_tone}},
        {"/L: names the learn key; Alt-= is then a key like any", " /L:CTRLF10" + reads(3), {CTRL_F10, F6, LEARN, a, CTRL_F10, b},
         got(LEARN) + got(a) + got(b), source(macro("F6", "{ALT=}a\r\n")), {high_tone, high_tone, high_tone}},
        {"a macro still open when the program ends is kept", reads(2), {LEARN, F5, a, b}, got(a) + got(b),
         source(macro("F5", "ab\r\n")), {high_tone}},
        {"checks are passed on, not recorded", " KEYTEST.COM 1 0 1 0", {LEARN, F5, a, b},
         "01 AX=8300 ZF=0 KEPT\r\n" + got(a) + "01 AX=3062 ZF=0 KEPT\r\n" + got(b), source(macro("F5", "ab\r\n")),
         {high_tone}},
    };
    for (const Row& row : rows) {
        machine::Outcome o = machine::run(recording(" F" + row.tail, row.keys));
        EXPECT_EQ(o.exit_code, 0) << row.what;
        std::string console = o.console.substr(o.console.find("\r\n") + 2);
        EXPECT_EQ(console.substr(0, row.program_got.size()), row.program_got) << row.what;
        if (row.written.empty()) {
            EXPECT_EQ(console.substr(row.program_got.size()), "No macro recorded.\r\n") << row.what;
            EXPECT_EQ(o.file("C:\\F.SRC"), nullptr) << row.what;
        } else {
            EXPECT_EQ(text_of(o, "C:\\F.SRC"), row.written) << row.what;
        }
        EXPECT_EQ(o.tones, row.tones) << row.what;
    }
}

}  // namespace
