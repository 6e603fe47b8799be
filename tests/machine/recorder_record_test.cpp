// RECORD.COM as shipped, in the emulated PC, with KEYTEST.COM as the
// program whose reads are recorded: the learn-key rules, what reaches the
// program, the source written (new, appended, after failures), the
// buffer's end, /E, Ctrl-Break in the program, and a recorded source
// compiled by COMPILER.COM and played by MACRO.COM into the same program.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "image_map.hpp"
#include "recorder/hook_layout.h"
#include "tests/support/data_file_bytes.hpp"
#include "caller_registers.hpp"
#include "machine.hpp"

// Unicorn keeps a bitmap for each page where a program writes beside
// translated code, and never frees it: RECORD's buffer lies just below the
// program it runs. Only the engine's own allocations are suppressed.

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
        {"a key without a name (Alt with the keypad's 1) is waited past", reads(2), {LEARN, 0x0001, F5, b, LEARN, d},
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
        {"a 0000h key word cannot name a macro, and is counted in one", reads(3), {LEARN, 0x0000, F5, a, 0x0000, b},
         got(a) + got(0x0000) + got(b), source(macro("F5", "ab\r\n")), {high_tone, low_tone}},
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

// A source recorded with keys of every kind compiles without a report, and
// MACRO.COM plays its data file into the same program: the same key words,
// but the counted one (y typed on the key the US keyboard calls Z).
TEST(RecorderRecord, TheRecordedSourceCompilesAndPlaysTheSameKeys)
{
    const std::vector<uint16_t> body{0x011B, 0x3B00, 0x1E01, 0x1A7B, 0x1B7D, 0x3920, 0x0E08, ENTER, 0x0082, 0x2C79, a};
    std::vector<uint16_t> keys{LEARN, F5};
    keys.insert(keys.end(), body.begin(), body.end());
    keys.push_back(LEARN);
    machine::Machine m(recording("", {}, {machine::dos_file("COMPILER.COM"), machine::dos_file("MACRO.COM")}));
    m.add_keys(keys);
    m.start("RECORD.COM", " F" + reads(int(body.size()) + 1));
    m.add_keys({b});
    machine::Outcome o = m.run();
    std::string typed;
    for (uint16_t k : body) typed += got(k);
    EXPECT_NE(o.console.find(typed + got(b) + "1 macro recorded into \"F.SRC\".\r\n"
                                            "{F5}: 1 key typed as characters the compiled macro gives the US keyboard's "
                                            "scan codes.\r\n"),
              std::string::npos)
        << o.console;
    m.start("COMPILER.COM", " F.SRC F.KEY");
    o = m.run();
    EXPECT_NE(o.console.find("1 macro(s) defined."), std::string::npos) << o.console;
    EXPECT_EQ(o.exit_code, 0);
    m.add_keys({F5});
    m.start("MACRO.COM", " F.KEY" + reads(int(body.size())));
    o = m.run();
    std::string played;
    for (uint16_t k : body) played += got(k == 0x2C79 ? 0x1579 : k);
    EXPECT_NE(o.console.find(played), std::string::npos) << o.console;
}

TEST(RecorderRecord, NewDefinitionsAreAppendedToAnExistingSource)
{
    const std::string old = "{BREAK}={OFF}\r\n{KEY}{f5} by hand\r\n{START}x{STOP}";  // no line end at its end
    machine::Outcome o = machine::run(recording(" OLD.TXT" + reads(2), {LEARN, F5, a, LEARN, LEARN, F6, b, LEARN},
                                                {File{"C:\\OLD.TXT", {old.begin(), old.end()}}}));
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(text_of(o, "C:\\OLD.TXT"), old + "\r\nMacros recorded by RECORD:\r\n" + macro("F5", "a\r\n") + macro("F6", "b\r\n"));
    EXPECT_NE(o.console.find("2 macros recorded into \"OLD.TXT\".\r\n{F5}: the source defines it already, so the "
                             "compiler will report a redefinition.\r\n"),
              std::string::npos)
        << o.console;
    EXPECT_EQ(o.file("C:\\RECORD.$$$"), nullptr);
    // an empty one is written as a new source
    o = machine::run(recording(" EMPTY.SRC" + reads(1), {LEARN, F5, a, LEARN, b}, {File{"C:\\EMPTY.SRC", {}}}));
    EXPECT_EQ(text_of(o, "C:\\EMPTY.SRC"), source(macro("F5", "a\r\n")));
}

// An existing source of 1,100 bytes is copied in three writes, the new
// definitions take a fourth: a short write at each leaves it untouched, and
// the recording goes to the name typed next.
TEST(RecorderRecord, ADiskFullAtEachWriteKeepsTheRecordingForAnotherName)
{
    const std::string old = "{BREAK}={ON}\r\n" + std::string(1100 - 14, 'c');
    for (unsigned nth = 1; nth <= 4; ++nth) {
        Scenario s = recording(" F" + reads(1), {LEARN, F5, a, LEARN, b}, {File{"C:\\F.SRC", {old.begin(), old.end()}}});
        s.faults = {{.call = 0x40, .nth = nth, .kind = FaultKind::short_write, .code = 10}};
        s.input = "NEW\r";
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.exit_code, 0) << nth;
        EXPECT_EQ(text_of(o, "C:\\F.SRC"), old) << nth;
        EXPECT_EQ(text_of(o, "C:\\NEW.SRC"), source(macro("F5", "a\r\n"))) << nth;
        EXPECT_EQ(o.file("C:\\RECORD.$$$"), nullptr) << nth;
        EXPECT_NE(o.console.find("Cannot write \"F.SRC\": the disk is full.\r\nThe recording is kept. Another file name, "
                                 "or Enter to give up: NEW\r\n1 macro recorded into \"NEW.SRC\".\r\n"),
                  std::string::npos)
            << nth << o.console;
    }
}

TEST(RecorderRecord, GivingUpTakesASecondWord)
{
    Scenario s = recording(" A:F" + reads(1), {LEARN, F5, a, LEARN, b});
    s.drives = {{'A', 20}, {'C'}};
    s.input = "\rN  \rY";
    machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.file("A:\\F.SRC"), nullptr);
    EXPECT_EQ(o.file("A:\\RECORD.$$$"), nullptr);
    const std::string ask = "The recording is kept. Another file name, or Enter to give up: \r\n";
    const std::string confirm = "Give up and lose the recording (Y/N)? ";
    EXPECT_NE(o.console.find("Cannot write \"A:F.SRC\": the disk is full.\r\n" + ask + confirm + "N\r\n" + ask.substr(0, ask.size() - 2) +
                             "  \r\n" + confirm + "Y\r\n"),
              std::string::npos)
        << o.console;
}

// RECORD's own INT 24h handler answers fail where DOS offers it; DOS 2
// offers only ignore, after which RECORD still knows the request failed.
TEST(RecorderRecord, ACriticalErrorKeepsTheRecordingForAnotherName)
{
    struct Case {
        uint8_t dos_major;
        uint16_t call;
        unsigned nth = 1;  // of 3Dh: the look for a free temporary name, then the old source's open
    } cases[] = {{3, 0x3C}, {3, 0x40}, {3, 0x3E}, {2, 0x3C}, {2, 0x40}, {3, 0x3D}, {2, 0x3D}, {3, 0x3D, 2}, {2, 0x3D, 2}};
    for (const Case& c : cases) {
        Scenario s = recording(" F" + reads(1), {LEARN, F5, a, LEARN, b});
        s.dos_major = c.dos_major;
        s.faults = {{.call = c.call, .nth = c.nth, .kind = FaultKind::critical_error, .code = 0}};
        s.input = "G\r";
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.critical_errors, 1u) << c.call;
        EXPECT_EQ(o.exit_code, 0) << c.call;
        EXPECT_EQ(text_of(o, "C:\\G.SRC"), source(macro("F5", "a\r\n"))) << c.call;
        EXPECT_EQ(o.file("C:\\F.SRC"), nullptr) << c.call;
        EXPECT_EQ(o.files.size(), 3u) << c.call;  // no temporary file is left
        EXPECT_NE(o.console.find("Cannot write \"F.SRC\": the disk answered with an error.\r\n"), std::string::npos)
            << c.call << o.console;
        EXPECT_TRUE(o.notes.empty()) << c.call << o.notes.front();
    }
}

TEST(RecorderRecord, CtrlBreakEndsTheProgramAndTheRecordingIsWritten)
{
    Scenario s = recording(" F" + reads(4), {LEARN, F5, a, b, d, i});
    s.breaks = {{.before_key_request = 3}};
    machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_NE(o.console.find("^C"), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find(got(i)), std::string::npos) << o.console;  // the program has ended
    EXPECT_NE(o.console.find("1 macro recorded into \"F.SRC\".\r\n"), std::string::npos) << o.console;
    const std::string written = text_of(o, "C:\\F.SRC");
    EXPECT_EQ(written.substr(0, written.find("{START}")), source(macro("F5", "")).substr(0, written.find("{START}")));
}

TEST(RecorderRecord, ExtendedReadsAreRecordedWithE)
{
    const std::vector<uint16_t> keys{LEARN, F5, a, GREY_UP, F11, LEARN, b};
    machine::Outcome o = machine::run(recording(" F /E" + reads(4, "10"), keys));
    EXPECT_NE(o.console.find(got(a, "10") + got(GREY_UP, "10") + got(F11, "10") + got(b, "10")), std::string::npos)
        << o.console;
    EXPECT_EQ(text_of(o, "C:\\F.SRC"), source(macro("F5", "a{UPARROW}\r\n")));
    EXPECT_NE(o.console.find("{F5}: 1 key without a name or a character left out.\r\n"), std::string::npos)
        << o.console;
    // without /E the extended reads pass by: the learn key reaches the program
    o = machine::run(recording(" F" + reads(2, "10"), {LEARN, a}));
    EXPECT_NE(o.console.find(got(LEARN, "10") + got(a, "10") + "No macro recorded.\r\n"), std::string::npos)
        << o.console;
}

// RECORD running KEYTEST for four reads, learning F5 (a read so far), its
// buffer then filled in place with x up to the last free word: how many x.
unsigned fill_to_the_last_word(machine::Machine& m)
{
    m.add_keys({LEARN, F5, a});
    m.start("RECORD.COM", " F" + reads(4));
    m.run();
    const uint16_t cs = m.vector(0x16).segment;
    const uint16_t buffer = map_symbol("RECORD.COM", "hook_buffer");
    const uint16_t last = map_symbol("RECORD.COM", "hook_buffer_last");
    EXPECT_EQ(m.word(cs, buffer), F5);
    const unsigned filled = (last - 2 - (buffer + 4)) / 2;
    m.poke(cs, uint16_t(buffer + 4), std::vector<uint8_t>(filled * 2, 0));
    for (unsigned k = 0; k < filled; ++k) m.poke(cs, uint16_t(buffer + 4 + 2 * k), {0x78, 0x2D});  // x
    m.poke(cs, map_symbol("RECORD.COM", "hook_buffer_at"), {uint8_t(last - 2), uint8_t((last - 2) >> 8)});
    return filled;
}

// The buffer's last words, reached by filling it in place: the key that
// takes the last free word ends the macro with a low tone, and no new one
// starts.
TEST(RecorderRecord, AFullBufferEndsTheMacroAndStartsNoOther)
{
    machine::Machine m(recording("", {}));
    const unsigned filled = fill_to_the_last_word(m);
    const uint16_t buffer = map_symbol("RECORD.COM", "hook_buffer");
    const uint16_t last = map_symbol("RECORD.COM", "hook_buffer_last");
    m.add_keys({b, d, LEARN, F6, i});
    machine::Outcome o = m.run();
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_NE(o.console.find(got(b) + got(d) + got(F6) + "1 macro recorded"), std::string::npos) << o.console;
    EXPECT_EQ(o.tones, (std::vector<uint16_t>{low_tone, low_tone}));  // this run's
    const std::string written = text_of(o, "C:\\F.SRC");
    EXPECT_EQ(std::count(written.begin(), written.end(), 'x'), long(filled));
    EXPECT_NE(written.find("xb\r\n{STOP}\r\n"), std::string::npos);
    EXPECT_EQ(written.find("{F6}"), std::string::npos);
    printf("recorder buffer: %u key words and closing words in all\n", (last + 2 - buffer) / 2);
}

// The hook's instructions for one whole read (the third, after the keys
// `before` have been read), the previous handler's apart.
uint64_t hook_cost(std::vector<uint16_t> before, uint16_t key, unsigned* held = nullptr)
{
    machine::Machine m(recording("", {}));
    m.add_keys(before);
    m.start("RECORD.COM", " F" + reads(3));
    m.run();
    const uint16_t cs = m.vector(0x16).segment;
    if (held) {
        *held = 0;
        for (const machine::Block& block : m.memory_chain())
            if (block.owner == cs) *held += block.paragraphs * 16u;
    }
    m.add_keys({b});
    m.run();
    const uint32_t hook = cs * 16u;
    m.count_range(hook + map_symbol("RECORD.COM", "record_hook"), hook + map_symbol("RECORD.COM", "record_hook_end"));
    m.add_keys({key});
    machine::Outcome o = m.run();
    EXPECT_EQ(o.key_requests.size(), 3u);
    return o.key_requests.size() == 3 ? o.key_requests[2].in_range : 0;
}

TEST(RecorderRecord, Figures)
{
    unsigned held = 0;
    const uint64_t recorded = hook_cost({LEARN, F5, a}, d, &held);
    const uint64_t passed = hook_cost({a}, d);
    printf("RECORD.COM bytes: %zu\n", machine::image("RECORD.COM").size());
    printf("RECORD.COM bytes held while the program runs (its block and environment): %u\n", held);
    printf("hook instructions per recorded read: %llu\n", (unsigned long long)recorded);
    printf("hook instructions per read while no macro is learnt: %llu\n", (unsigned long long)passed);
    EXPECT_GT(recorded, passed);
    EXPECT_LT(held, 32768u);
    // the parts, as RECORD.COM's map lays them out
    auto at = [](const char* symbol) { return unsigned(map_symbol("RECORD.COM", symbol)); };
    const unsigned block = at("record_paragraphs") * 16;
    printf("RECORD.COM bytes held while the program runs, by part: PSP 256, kept image %u, kept variables %u, "
           "stack %u, state for after the run %u, key buffer %u (%u words), environment %u\n",
           at("kept_image_end") - 0x100, at("stack_start") - at("kept_image_end"), at("kept_part_end") - at("stack_start"),
           at("hook_buffer") - at("kept_part_end"), at("hook_buffer_end") - at("hook_buffer"),
           (at("hook_buffer_end") - at("hook_buffer")) / 2, held - block);
    // RECORD's own stack at its deepest from the program's start on (its
    // first SP lies above the stack; DOS 3, since DOS 2 comes back from the
    // program with SP on its own stack until RECORD sets it): appending to
    // a source, a critical error's frame, a full disk and the dialogue
    const std::string old = "{BREAK}={ON}\r\n{KEY}{F6}{START}y{STOP}\r\n";
    unsigned deepest = 0;
    for (int run = 0; run < 3; ++run) {
        Scenario sc = recording(" F" + reads(2), {}, {File{"C:\\F.SRC", {old.begin(), old.end()}}});
        if (run == 1) sc.faults = {{.call = 0x40, .nth = 1, .kind = FaultKind::critical_error, .code = 0}};
        if (run == 2) sc.faults = {{.call = 0x40, .nth = 1, .kind = FaultKind::short_write, .code = 3}};
        sc.input = "G\r";
        machine::Machine m(sc);
        m.start("RECORD.COM", sc.tail);
        m.add_keys({LEARN, F5, a});
        EXPECT_EQ(m.run().ending, Ending::waiting_for_key) << run;
        m.watch_stack(m.vector(0x16).segment, uint16_t(at("stack_top")));
        m.add_keys({LEARN, b});
        EXPECT_EQ(m.run().exit_code, 0) << run;
        deepest = std::max(deepest, unsigned(m.stack_depth()));
    }
    printf("RECORD.COM stack at its deepest once its program runs: %u of %u bytes\n", deepest,
           at("kept_part_end") - at("stack_start"));
}

struct CommandRow {
    const char* what;
    std::string tail;
    std::string console;  // from its start
    uint8_t exit_code;
    std::vector<std::string> environment{"COMSPEC=C:\\KEYTEST.COM"};
};

TEST(RecorderRecord, CommandLines)
{
    const std::string usage = "RECORD learns macros from the keys a program reads and adds them to a source file.\r\n";
    const std::vector<CommandRow> rows = {
        {"nothing: the usage", "", usage, 0},
        {"an unknown switch", " F /X", "Unknown switch: only /E and /L:key are known.\r\n", 1},
        {"a learn key that is no macro key", " F /L:NUMERIC5", "/L: needs the name of a macro key, such as /L:CTRLF10.\r\n", 1},
        {"switches written together", " F /E/L:CTRLF10",
         "Recording. Learn key: {CTRLF10}, then the macro's key; the learn key again ends the macro.\r\nNo macro recorded.\r\n",
         0},
        {"/L: twice, apart or together", " F /L:F1 /E/L:F1", "Only one /L:key may be given.\r\n", 1},
        {"a program that is not there: nothing says Recording", " F NOPROG.COM",
         "Cannot run \"NOPROG.COM\".\r\nNo macro recorded.\r\n", 1},
        {"without a program, COMSPEC runs", " F", learn_line + "No macro recorded.\r\n", 0},
        {"a COMSPEC that is not there", " F", "Cannot run \"C:\\NOPE.COM\".\r\nNo macro recorded.\r\n", 1,
         {"PATH=C:\\", "COMSPEC=C:\\NOPE.COM"}},
        {"no COMSPEC", " F", "No COMSPEC in the environment: name a program.\r\n", 1, {"PATH=C:\\"}},
    };
    for (const CommandRow& row : rows) {
        Scenario s = recording(row.tail, {});
        s.environment = row.environment;
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated) << row.what;
        EXPECT_EQ(o.console.substr(0, row.console.size()), row.console) << row.what;
        if (row.console != usage) {
            EXPECT_EQ(o.console, row.console) << row.what;
        }
        EXPECT_EQ(o.exit_code, row.exit_code) << row.what;
    }
}

// A player made resident inside the recording sits above the hook and
// keeps the keyboard vector: RECORD writes its source and stays in memory,
// its hook passing every request on, since the player's chain leads into it.
TEST(RecorderRecord, AProgramResidentAboveTheHookKeepsRecordInMemory)
{
    const std::vector<uint8_t> f1 = test_support::data_file(0, 0xFFFF, {{0x3B00, a}});
    machine::Machine m(recording("", {}, {machine::dos_file("MACRO.COM"), File{"C:\\F1.KEY", f1}}));
    m.add_keys({LEARN, F5, b});
    m.start("RECORD.COM", " F KEYTEST.COM 0");
    machine::Outcome o = m.run();
    EXPECT_NE(o.console.find("1 macro recorded"), std::string::npos) << o.console;
    m.start("RECORD.COM", " G MACRO.COM F1.KEY /D");
    o = m.run();
    EXPECT_EQ(o.ending, Ending::stayed_resident) << o.console;
    EXPECT_NE(o.console.find("A program installed itself above RECORD: RECORD stays in memory.\r\nNo macro recorded.\r\n"),
              std::string::npos)
        << o.console;
    // the chain still works: F1 plays through the player and RECORD's hook
    m.add_keys({0x3B00, LEARN});
    m.start("KEYTEST.COM", " 0 0");
    o = m.run();
    EXPECT_EQ(o.console, got(a) + got(LEARN));
}

// A player resident below the hook: the keys it plays are what the program
// receives, and so what RECORD keeps.
TEST(RecorderRecord, APlayersMacroBelowTheHookIsRecordedAsItsKeystrokes)
{
    const std::vector<uint8_t> f1 = test_support::data_file(0, 0xFFFF, {{0x3B00, d, i, r}});
    machine::Machine m(recording("", {}, {machine::dos_file("MACRO.COM"), File{"C:\\F1.KEY", f1}}));
    m.start("MACRO.COM", " F1.KEY /D");
    EXPECT_EQ(m.run().ending, Ending::stayed_resident);
    m.add_keys({LEARN, F5, 0x3B00, a, LEARN, b});
    m.start("RECORD.COM", " F" + reads(5));
    machine::Outcome o = m.run();
    EXPECT_NE(o.console.find(got(d) + got(i) + got(r) + got(a) + got(b)), std::string::npos) << o.console;
    EXPECT_EQ(text_of(o, "C:\\F.SRC"), source(macro("F5", "dira\r\n")));
}

// DOS refusing each step of writing over an existing source: the old
// source stays whole, and the recording goes to the next name given (or,
// when the finished copy cannot take the old name, stays under its own).
TEST(RecorderRecord, EachRefusedStepKeepsTheOldSourceWhole)
{
    const std::string old = "{BREAK}={ON}\r\n{KEY}{F6}{START}y{STOP}\r\n";
    const std::string appended = old + "\r\nMacros recorded by RECORD:\r\n" + macro("F5", "a\r\n");
    struct Case {
        uint16_t call;
        std::string message;
        bool asks;  // another name; else the copy is left under its own
    } cases[] = {
        {0x3C, "Cannot create the temporary copy \"RECORD.$$$\" for \"F.SRC\".\r\n", true},
        {0x3F, "Cannot read \"F.SRC\".\r\n", true},
        {0x41, "Cannot replace \"F.SRC\".\r\n", true},
        {0x56, "Cannot replace \"F.SRC\".\r\nThe new source is in \"RECORD.$$$\".\r\n", false},
    };
    for (const Case& c : cases) {
        Scenario s = recording(" F" + reads(1), {LEARN, F5, a, LEARN, b}, {File{"C:\\F.SRC", {old.begin(), old.end()}}});
        s.faults = {{.call = c.call, .nth = 1, .kind = FaultKind::fail, .code = 5}};
        s.input = "G\r";
        machine::Outcome o = machine::run(s);
        EXPECT_NE(o.console.find(c.message), std::string::npos) << c.call << o.console;
        if (c.asks) {
            EXPECT_EQ(o.exit_code, 0) << c.call;
            EXPECT_EQ(text_of(o, "C:\\F.SRC"), old) << c.call;
            EXPECT_EQ(text_of(o, "C:\\G.SRC"), source(macro("F5", "a\r\n"))) << c.call;
            EXPECT_EQ(o.file("C:\\RECORD.$$$"), nullptr) << c.call;
        } else {
            EXPECT_EQ(o.exit_code, 1) << c.call;
            EXPECT_EQ(text_of(o, "C:\\RECORD.$$$"), appended) << c.call;
        }
    }
}

// A file already under the temporary name is someone's: the user's own,
// the source itself, or a copy an earlier run left there. It is neither
// truncated nor removed; the copy takes a name no file has.
TEST(RecorderRecord, AFileUnderTheTemporaryNameIsLeftAlone)
{
    const std::string old = "{BREAK}={ON}\r\n{KEY}{F6}{START}y{STOP}\r\n";
    const File theirs{"C:\\RECORD.$$$", {old.begin(), old.end()}}, next{"C:\\RECORD.$$0", {'z'}};
    struct Case {
        const char* what;
        const char* source;
        std::vector<File> files;  // those not named `source` stay as they are
        std::string written;
    } cases[] = {
        {"a file of its own", "F", {theirs}, source(macro("F5", "a\r\n"))},
        {"the source itself", "RECORD.$$$", {theirs}, old + "\r\nMacros recorded by RECORD:\r\n" + macro("F5", "a\r\n")},
        {"the source, and a file on the next name", "RECORD.$$$", {theirs, next},
         old + "\r\nMacros recorded by RECORD:\r\n" + macro("F5", "a\r\n")},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("C:\\") + c.source + (std::strchr(c.source, '.') ? "" : ".SRC");
        machine::Outcome o = machine::run(recording(std::string(" ") + c.source + reads(1), {LEARN, F5, a, LEARN, b}, c.files));
        EXPECT_EQ(o.exit_code, 0) << c.what << o.console;
        EXPECT_EQ(text_of(o, path.c_str()), c.written) << c.what;
        bool source_was_there = false;
        for (const File& f : c.files) {
            if (f.path == path) {
                source_was_there = true;
                continue;
            }
            ASSERT_NE(o.file(f.path), nullptr) << c.what << f.path;
            EXPECT_EQ(o.file(f.path)->data, f.data) << c.what << f.path;
        }
        EXPECT_EQ(o.files.size(), c.files.size() + 2 + !source_was_there) << c.what;  // no copy is left
    }
    // every name taken: nothing is created there, and another name is asked for
    std::vector<File> taken{theirs};
    for (char last = '0'; last <= '9'; ++last) taken.push_back(File{std::string("C:\\RECORD.$$") + last, {'z'}});
    Scenario s = recording(" F" + reads(1), {LEARN, F5, a, LEARN, b}, taken);
    s.drives = {{'A'}, {'C'}};
    s.input = "A:G\r";
    machine::Outcome o = machine::run(s);
    EXPECT_NE(o.console.find("Cannot create the temporary copy for \"F.SRC\": these names are taken: \"RECORD.$$$\" to "
                             "\"RECORD.$$9\".\r\n"),
              std::string::npos)
        << o.console;
    EXPECT_EQ(text_of(o, "A:\\G.SRC"), source(macro("F5", "a\r\n")));
    for (const File& f : taken) EXPECT_EQ(text_of(o, f.path.c_str()), std::string(f.data.begin(), f.data.end())) << f.path;
    EXPECT_EQ(o.files.size(), taken.size() + 3);
}

// The longest name a line can hold, deep in directories: DOS refuses the
// path, and RECORD names it as DOS names it (its directory cut to 8
// characters) and asks again.
TEST(RecorderRecord, TheLongestTypedNameIsReportedAsDosNamesIt)
{
    const std::string deep = "C:\\" + std::string(122, 'D') + "\\F";  // 127 characters, a line's most
    Scenario s = recording(" A:F" + reads(1), {LEARN, F5, a, LEARN, b});
    s.drives = {{'A', 20}, {'C'}};
    s.input = deep + "\rG\r";
    machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.exit_code, 0) << o.console;
    EXPECT_NE(o.console.find("\"C:\\DDDDDDDD\\F.SRC\""), std::string::npos) << o.console;
    EXPECT_EQ(text_of(o, "C:\\G.SRC"), source(macro("F5", "a\r\n")));
}

// The hook as a caller sees it, with MRECORD.COM below it logging what
// reaches the previous handler: checks and other functions are jumped to
// with the caller's frame, reads are called from RECORD's segment; every
// register but AX comes back as it went in, from a read with the caller's
// flags. The reads are recorded as KEYTEST's would be.
TEST(RecorderRecord, TheHookKeepsTheCallersRegistersFlagsAndFrame)
{
    machine::Machine m(recording("", {}, {machine::dos_file("MRECORD.COM")}));
    ASSERT_EQ(m.start("MRECORD.COM", ""), 0);
    ASSERT_EQ(m.run().ending, Ending::stayed_resident);
    const uint16_t logger = m.last_program_psp();
    const uint16_t count = map_symbol("MRECORD.COM", "record_count"), log = map_symbol("MRECORD.COM", "record_log");
    ASSERT_EQ(m.start("RECORD.COM", " F /E" + reads(1)), 0);
    ASSERT_EQ(m.run().ending, Ending::waiting_for_key);
    const uint16_t hook = m.vector(0x16).segment;
    struct Row {
        const char* what;
        uint16_t ax;
        std::vector<uint16_t> keys;
        uint16_t got;
        unsigned reads;  // requests the hook made of MRECORD; 0: it jumped there
    } rows[] = {
        {"a check", 0x0100, {a}, a, 0},
        {"a read", 0x0000, {}, a, 1},
        {"the shift state", 0x0200, {}, 0, 0},
        {"the learn key, a key refused, the macro key, a key", 0x0000, {LEARN, b, F5, d}, d, 4},
        {"an extended read with /E", 0x1000, {GREY_UP}, GREY_UP, 1},
        {"an extended check with /E: the learn key is only looked at", 0x1100, {LEARN}, LEARN, 0},
        {"an extended read: the learn key, a key", 0x1000, {i}, i, 2},
    };
    unsigned deepest = 0, plain_read = 0;
    for (const Row& row : rows) {
        m.add_keys(row.keys);
        m.poke(logger, count, {0, 0});
        const machine::Registers in = machine::caller_registers(0xA5A50000u | row.ax, 0xC3C2C1C0, 0x0AD7);
        m.watch_stack(in.ss, uint16_t(in.esp));
        const machine::Registers out = m.interrupt(0x16, in);
        ASSERT_EQ(m.last_outcome().ending, Ending::terminated) << row.what;
        deepest = std::max(deepest, unsigned(m.stack_depth()));
        if (row.ax == 0 && row.reads == 1) plain_read = m.stack_depth();
        machine::Registers expected = in;
        expected.eax = 0xA5A50000u | (row.ax == 0x0200 ? out.eax & 0xFFFF : row.got);
        expected.ip = out.ip;
        expected.cs = out.cs;
        if (row.ax & 0x0100) expected.eflags = out.eflags;  // the check's answer
        EXPECT_EQ(out, expected) << row.what;
        if (row.ax & 0x0100) {
            EXPECT_EQ(out.eflags & 0x40, 0u) << row.what;
        }
        const unsigned calls = m.word(logger, count);
        EXPECT_EQ(calls, std::max(row.reads, 1u)) << row.what;
        for (unsigned k = 0; k < calls; ++k) {
            const uint16_t at = uint16_t(log + 8 * k);
            EXPECT_EQ(m.word(logger, at) & 0xFF00, row.ax) << row.what;
            EXPECT_EQ(m.word(logger, uint16_t(at + 4)), row.reads ? hook : machine::Machine::rom_segment) << row.what;
            if (!row.reads) {
                EXPECT_EQ(m.word(logger, uint16_t(at + 6)), 0x0AD7) << row.what;  // the caller's frame
            }
        }
    }
    // a macro on F6 whose next key fills the buffer: a low tone
    const uint16_t at = map_symbol("RECORD.COM", "hook_buffer_at"), last = map_symbol("RECORD.COM", "hook_buffer_last");
    m.add_keys({LEARN, F6, a});
    m.interrupt(0x16, machine::caller_registers(0, 0, 0x0202));
    const uint16_t from = m.word(hook, at);
    for (uint16_t k = from; k < last - 2; k = uint16_t(k + 2)) m.poke(hook, k, {0x78, 0x2D});  // x
    m.poke(hook, at, {uint8_t(last - 2), uint8_t((last - 2) >> 8)});
    m.add_keys({b});
    m.watch_stack(0x8000, 0xFFF0);
    const machine::Registers full = m.interrupt(0x16, machine::caller_registers(0, 0, 0x0202));
    EXPECT_EQ(full.eax & 0xFFFF, b);
    EXPECT_EQ(m.last_outcome().tones, (std::vector<uint16_t>{low_tone}));
    deepest = std::max(deepest, unsigned(m.stack_depth()));
    // a beep needs no more of the caller's stack than a read from the previous handler
    EXPECT_EQ(deepest, plain_read);
    printf("hook: caller's stack at its deepest over these requests: %u bytes beyond the interrupt frame\n",
           deepest - 6);
    m.add_keys({r});
    machine::Outcome o = m.run();
    EXPECT_EQ(o.exit_code, 0) << o.console;
    const std::string written = text_of(o, "C:\\F.SRC");
    EXPECT_EQ(written.substr(0, written.find("{KEY}{F6}")), source(macro("F5", "d{UPARROW}\r\n"))) << o.console;
    EXPECT_NE(written.find("axxx"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 12), "xb\r\n{STOP}\r\n");
}

// A resident program that reads a key from an interrupt (a pop-up on its
// hot key), here from INT 1Bh: its read re-enters the hook. Wherever the
// interrupt comes during the read that records b, the pop-up's read (the
// learn key, which ends the macro, then d) and b both keep their places.
TEST(RecorderRecord, AReadFromAnInterruptInsideARecordedReadKeepsTheMacroWhole)
{
    const std::vector<uint16_t> keys{LEARN, F5, a, b, LEARN, d, i, r};
    const std::vector<uint8_t> pop_up{0x50, 0xB4, 0x00, 0xCD, 0x16, 0x58, 0xCF};  // push ax, read a key, pop ax, iret
    auto run = [&](uint64_t at_instruction) {
        machine::Machine m(recording("", keys));
        m.poke(0xD000, 0, pop_up);
        m.set_vector(0x1B, {0, 0xD000});
        if (at_instruction) m.add_break({.at_instruction = at_instruction});
        m.start("RECORD.COM", " F" + reads(4));
        return m.run();
    };
    const machine::Outcome plain = run(0);
    ASSERT_EQ(plain.key_requests.size(), 4u);
    const machine::KeyRequest& second = plain.key_requests[1];
    for (uint64_t at = second.issued_at; at < second.returned_at; ++at) {
        const machine::Outcome o = run(at);
        EXPECT_EQ(o.key_requests.size(), 5u) << at - second.issued_at;  // the pop-up's read among them
        EXPECT_EQ(text_of(o, "C:\\F.SRC"), source(macro("F5", "ab\r\n"))) << at - second.issued_at;
    }
}

// ---------------------------------------------------------------- breaks and endings

// What every ending of the program leaves: RECORD ends itself with its
// source written, INT 16h back with the BIOS, INT 23h and 24h the shell's.
void expect_record_ended_well(const machine::Outcome& o, const std::string& body, const char* what)
{
    const machine::Machine plain;
    EXPECT_EQ(o.ending, Ending::terminated) << what << o.console;
    EXPECT_EQ(o.termination_type, 0) << what;
    EXPECT_EQ(o.exit_code, 0) << what;
    EXPECT_EQ(text_of(o, "C:\\F.SRC"), source(macro("F5", body))) << what << o.console;
    EXPECT_NE(o.console.find("1 macro recorded into \"F.SRC\".\r\n"), std::string::npos) << what << o.console;
    for (uint8_t v : {0x16, 0x23, 0x24}) EXPECT_EQ(o.vectors[v], plain.vector(v)) << what << " vector " << int(v);
    EXPECT_TRUE(o.notes.empty()) << what << o.notes.front();
}

// The n-th request of a plain run whose AX was `ax` (counted from 1, as
// Break::before_key_request counts), for a break just before it.
unsigned request_number(const Scenario& s, uint16_t ax, unsigned nth)
{
    const machine::Outcome plain = machine::run(s);
    for (size_t i = 0; i < plain.key_requests.size(); ++i)
        if (plain.key_requests[i].ax_in == ax && --nth == 0) return unsigned(i + 1);
    ADD_FAILURE() << "no such request";
    return 0;
}

// Ctrl-Break, Ctrl-C and a critical error's Abort end the program RECORD
// runs, never RECORD: DOS ends the program through RECORD's INT 23h (the
// program's stack) or the shell's critical-error answer, and a break the
// program left for the next DOS call meets RECORD's own requests, which go
// on. The BIOS leaves its 0000h word with each Ctrl-Break; on DOS 2 and 3.
TEST(RecorderBreak, NoEndingOfTheProgramEndsRecord)
{
    constexpr uint16_t CTRL_C = 0x2E03;
    struct Row {
        const char* what;
        std::string tail;
        std::vector<uint16_t> keys;
        bool console_reads_keyboard;
        uint16_t break_ax;       // a Ctrl-Break just before the break_nth request with this AX
        unsigned break_nth;      // 0: none
        std::vector<Fault> faults;
        std::string body;
        const char* program_ended;  // on the console
        long breaks_met;            // "^C" on the console
    };
    const std::vector<Row> rows = {
        {"Ctrl-Break while the program waits for a key", reads(5), {LEARN, F5, a, b}, false, 0x0000, 3, {}, "ab\r\n",
         "00 AX=3062 KEPT\r\n^C\r\n", 1},
        {"the same, DOS's console on the keyboard", reads(5), {LEARN, F5, a, b}, true, 0x0000, 3, {}, "ab\r\n",
         "00 AX=3062 KEPT\r\n^C\r\n", 1},
        {"Ctrl-Break as the program asks the shift state: its word left to RECORD", " KEYTEST.COM 0 0 2 0",
         {LEARN, F5, a, b}, true, 0x0200, 1, {}, "ab\r\n", "00 AX=3062 KEPT\r\n^C\r\n", 2},
        // DOS takes a typed-ahead Ctrl-C through INT 16h, and so the hook
        {"Ctrl-C typed ahead, met as the program prints", " MPROBE.COM k k k", {LEARN, F5, a, CTRL_C, b}, true, 0, 0, {},
         "a{CTRLC}\r\n", "^C\r\n1 macro", 1},
        {"Ctrl-C with the program's own handler: it goes on", " MPROBE.COM B0 k k", {LEARN, F5, a, CTRL_C, b}, true, 0,
         0, {}, "a{CTRLC}b\r\n", "^C\r\nk=0061\r\nk=0062", 1},
        {"a critical error in the program, Abort", " MPROBE.COM k oC:\\X.TXT k", {LEARN, F5, a, b}, true, 0, 0,
         {{.call = 0x3D, .nth = 1, .kind = FaultKind::critical_error, .code = 2}}, "a\r\n", "k=0061\r\n", 0},
    };
    for (uint8_t dos_major : {2, 3}) {
        for (const Row& row : rows) {
            const std::string what = std::string(row.what) + ", DOS " + std::to_string(dos_major) + ": ";
            Scenario s = recording(" F" + row.tail, row.keys, {machine::dos_file("MPROBE.COM")});
            s.console_reads_keyboard = row.console_reads_keyboard;
            s.dos_major = dos_major;
            s.faults = row.faults;
            s.critical_answer = 2;
            if (row.break_nth) s.breaks = {{.before_key_request = request_number(s, row.break_ax, row.break_nth), .bios = true}};
            const machine::Outcome o = machine::run(s);
            expect_record_ended_well(o, row.body, what.c_str());
            EXPECT_NE(o.console.find(row.program_ended), std::string::npos) << what << o.console;
            long met = 0;
            for (size_t at = o.console.find("^C"); at != std::string::npos; at = o.console.find("^C", at + 1)) ++met;
            EXPECT_EQ(met, row.breaks_met) << what << o.console;
        }
    }
}

// A Ctrl-Break as RECORD starts, left for DOS's next check: with BREAK ON
// that is RECORD's own 4B00h, which goes on; the program then runs and is
// recorded (the shell's INT 23h would have ended RECORD there, its hook
// left in memory DOS frees).
TEST(RecorderBreak, ABreakBeforeTheProgramStartsLeavesRecordRunning)
{
    for (uint8_t dos_major : {2, 3}) {
        SCOPED_TRACE(int(dos_major));
        Scenario s = recording(" F" + reads(2), {LEARN, F5, a, LEARN, b});
        s.dos_major = dos_major;
        s.break_on = true;
        // the first instruction count at which the learn line has been printed
        uint64_t lo = 1, hi = 2'000'000;
        while (lo < hi) {
            Scenario probe = s;
            probe.budget = (lo + hi) / 2;
            if (machine::run(probe).console.find(learn_line) != std::string::npos) hi = probe.budget;
            else lo = probe.budget + 1;
        }
        s.breaks = {{.at_instruction = lo}};
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.breaks_to_bios, 1u);
        EXPECT_NE(o.console.find(learn_line + "^C\r\n" + got(a) + got(b)), std::string::npos) << o.console;
        expect_record_ended_well(o, "a\r\n", "");
    }
}

// A critical error while DOS loads the program, answered Abort: RECORD's
// own request, so it never ends RECORD with its hook in place. Where DOS
// offers fail the load fails instead ("Cannot run"); on DOS 2 the hook
// goes out and DOS ends RECORD. Other answers reach DOS unchanged.
TEST(RecorderBreak, ACriticalErrorLoadingTheProgramNeverLeavesTheHook)
{
    struct Case {
        uint8_t dos_major, answer;
        const char* console;  // after the learn line
        uint8_t termination_type, exit_code;
    } cases[] = {
        {3, 2, "Cannot run \"KEYTEST.COM\".\r\nNo macro recorded.\r\n", 0, 1},
        {3, 3, "Cannot run \"KEYTEST.COM\".\r\nNo macro recorded.\r\n", 0, 1},
        {2, 2, "", 2, 0},
        {3, 1, "00 AX=1E61 KEPT\r\n1 macro recorded into \"F.SRC\".\r\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DOS " << int(c.dos_major) << ", answer " << int(c.answer));
        Scenario s = recording(" F" + reads(1), {LEARN, F5, a, LEARN});
        s.dos_major = c.dos_major;
        s.critical_answer = c.answer;
        s.faults = {{.call = 0x4B00, .nth = 1, .kind = FaultKind::critical_error, .code = 2}};
        const machine::Machine plain;
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.critical_errors, 1u);
        EXPECT_EQ(o.console, learn_line + c.console);
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_EQ(o.termination_type, c.termination_type);
        EXPECT_EQ(o.exit_code, c.exit_code);
        EXPECT_EQ(o.vectors[0x16], plain.vector(0x16)) << "the hook is out";
    }
}

// ---------------------------------------------------------------- the smaller faults

// DOS 1 is refused in MACRO.COM's words, and ended through INT 20h.
TEST(RecorderRecord, Dos1IsRefusedAsMacroRefusesIt)
{
    for (const char* tail : {"", " F KEYTEST.COM"}) {
        Scenario s = recording(tail, {LEARN});
        s.dos_major = 1;
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated) << tail;
        EXPECT_EQ(o.console, "Invalid DOS Version.\r\n\r\n") << tail;
        EXPECT_EQ(o.vectors[0x16].segment, machine::Machine::rom_segment) << tail;
        s.program = "MACRO.COM";
        s.tail = " M";
        s.files.push_back(machine::dos_file("MACRO.COM"));
        EXPECT_TRUE(machine::run(s).console.ends_with(o.console)) << "MACRO.COM says it so";
    }
}

// A name DOS cuts to 8.3 in capitals is named so, in the summary and on
// the disk.
TEST(RecorderRecord, ALongNameIsNamedAsDosCutsIt)
{
    const machine::Outcome o = machine::run(recording(" " + std::string(100, 'b') + reads(1), {LEARN, F5, a, LEARN, b}));
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_NE(o.console.find("1 macro recorded into \"BBBBBBBB.SRC\".\r\n"), std::string::npos) << o.console;
    EXPECT_EQ(text_of(o, "C:\\BBBBBBBB.SRC"), source(macro("F5", "a\r\n")));
    EXPECT_EQ(o.files.size(), 3u);
}

// A refused create names the temporary copy that failed, where it was to go.
TEST(RecorderRecord, TheCreateMessageNamesTheTemporaryCopy)
{
    Scenario s = recording(" a:r" + reads(1), {LEARN, F5, a, LEARN, b});
    s.faults = {{.call = 0x3C, .nth = 1, .kind = FaultKind::fail, .code = 5}};
    s.input = "G\r";
    const machine::Outcome o = machine::run(s);
    EXPECT_NE(o.console.find("Cannot create the temporary copy \"A:RECORD.$$$\" for \"A:R.SRC\".\r\n"), std::string::npos)
        << o.console;
    EXPECT_EQ(text_of(o, "C:\\G.SRC"), source(macro("F5", "a\r\n")));
}

// When the buffer filled, the summary says so, with its room; RECORD.DOC
// gives the same room.
TEST(RecorderRecord, TheSummarySaysWhenTheRoomFilled)
{
    const std::string room = "4,364";
    static_assert(HOOK_BUFFER_WORDS == 4364);
    machine::Machine m(recording("", {}));
    fill_to_the_last_word(m);
    m.add_keys({b, d, i});
    const machine::Outcome o = m.run();
    EXPECT_TRUE(o.console.ends_with("1 macro recorded into \"F.SRC\".\r\nThe recording filled its room of " + room +
                                    " key words: the keys after that were not recorded.\r\n"))
        << o.console;
    std::string doc;  // its words, one blank between them
    for (uint8_t c : machine::image("RECORD.DOC"))
        if (c > ' ') doc += char(c);
        else if (!doc.empty() && doc.back() != ' ') doc += ' ';
    EXPECT_NE(doc.find("one room of " + room + " key words, shared by all its macros"), std::string::npos);
    // a recording that did not fill says nothing of it
    EXPECT_EQ(machine::run(recording(" F" + reads(1), {LEARN, F5, a, LEARN, b})).console.find("room"), std::string::npos);
}

// Standard input from a file that has no answer left: the loop that asks
// for another name ends as Enter then yes would end it.
TEST(RecorderRecord, TheEndOfRedirectedInputGivesTheRecordingUp)
{
    for (const char* input : {"", "A:G\r"}) {
        Scenario s = recording(" A:F" + reads(1), {LEARN, F5, a, LEARN, b});
        s.drives = {{'A', 20}, {'C'}};
        s.input_is_file = true;
        s.input = input;
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated) << input;
        EXPECT_EQ(o.exit_code, 1) << input;
        EXPECT_TRUE(o.console.ends_with("The recording is kept. Another file name, or Enter to give up: \r\n"
                                        "Give up and lose the recording (Y/N)? \r\n"))
            << o.console;
        EXPECT_EQ(o.files.size(), 2u) << input;  // nothing written, no copy left
    }
}

// A replaced source keeps its attributes (the archive bit set, as for any
// file written); its date and time are the recording's.
TEST(RecorderRecord, AReplacedSourceKeepsItsAttributes)
{
    const std::string old = "{BREAK}={ON}\r\n";
    File kept{"C:\\F.SRC", {old.begin(), old.end()}};
    kept.attributes = 0x06;  // hidden, system
    kept.time = 0x1234;
    kept.date = 0x2345;
    const machine::Outcome o = machine::run(recording(" F" + reads(1), {LEARN, F5, a, LEARN, b}, {kept}));
    ASSERT_NE(o.file("C:\\F.SRC"), nullptr);
    EXPECT_EQ(o.file("C:\\F.SRC")->attributes, 0x26);
    EXPECT_EQ(o.file("C:\\F.SRC")->date, Scenario{}.new_file_date);
    EXPECT_EQ(o.file("C:\\F.SRC")->time, Scenario{}.new_file_time);
    EXPECT_EQ(text_of(o, "C:\\F.SRC"), old + "\r\nMacros recorded by RECORD:\r\n" + macro("F5", "a\r\n"));
}

}  // namespace
