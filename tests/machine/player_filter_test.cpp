// The resident keyboard filter of the shipped MACRO.COM on the emulated PC:
// register and flag contracts of every request, the 1Bh vector per macro,
// Ctrl-Break at every instruction of the filter while a macro plays, and
// the figures (instructions and 8088 clocks per request, caller's stack used).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "tests/support/data_file_bytes.hpp"
#include "machine.hpp"
#include "caller_registers.hpp"
#include "image_map.hpp"

// libunicorn keeps some translation-block bookkeeping when code is written
// over translated code (each interrupt() call writes its caller stub).

namespace {

using machine::Ending;
using machine::FarPtr;
using machine::Machine;
using machine::Registers;
using machine::Scenario;

uint16_t map_symbol(const std::string& symbol) { return ::map_symbol("MACRO.COM", symbol); }

using test_support::data_file;

constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, ALT_F10 = 0x7100, X = 0x2D78, Y = 0x1579, Z = 0x2C7A, A = 0x1E61,
                   B = 0x3062, CTRL_B = 0x3002;

// A PC with the player resident from the given data file.
struct Resident {
    Machine m;
    uint16_t psp = 0;
    FarPtr bios_break;

    explicit Resident(std::vector<uint8_t> file, uint8_t options_byte_override = 0xFF, std::string tail = " M /D",
                      bool bios_answers_0_as_10h = false)
        : m(scenario(std::move(file), options_byte_override, bios_answers_0_as_10h))
    {
        bios_break = m.vector(0x1B);
        EXPECT_EQ(m.start("C:\\MACRO.COM", tail), 0);
        psp = m.last_program_psp();
        machine::Outcome o = m.run();
        EXPECT_EQ(o.ending, Ending::stayed_resident) << o.console;
    }
    static Scenario scenario(std::vector<uint8_t> file, uint8_t, bool bios_answers_0_as_10h = false)
    {
        Scenario s;
        s.files = {machine::dos_file("MACRO.COM"), machine::File{"C:\\M.KEY", std::move(file)}};
        s.bios_answers_0_as_10h = bios_answers_0_as_10h;
        return s;
    }
    static Registers caller(uint16_t ax, uint32_t eflags = 0x0ED7)
    {
        return machine::caller_registers(0xA1A20000 | ax, 0xC3C2C1C0, eflags);
    }
    FarPtr break_handler() const { return {map_symbol("break_handler"), psp}; }
};

// A check answered with a key: ZF clear and IF set, the other flags as the
// answer left them.
void take_check_flags(Registers& want, const Registers& out)
{
    EXPECT_EQ(out.eflags & 0x40, 0u) << "ZF clear: a key waits";
    EXPECT_NE(out.eflags & 0x200, 0u) << "IF set";
    want.eflags = out.eflags;
}

// Every request leaves all but AX as it was; a read answered by the
// filter returns the caller's flags, a check from a macro ZF clear and IF set.
TEST(FilterContract, OnlyAxAndACheckFlagsChange)
{
    Resident r(data_file(0, ALT_F10, {{F1, X, Y}}));
    r.m.add_keys({A, F1, ALT_F10, F1, ALT_F10, B});
    struct Step {
        uint16_t function;
        uint16_t answer;
        bool check;
    };
    const Step steps[] = {
        {0x0000, A, false},        // ordinary key through the previous handler
        {0x0000, X, false},        // F1 plays
        {0x0100, Y, true},         // check from the macro
        {0x0000, Y, false},
        {0x0100, ALT_F10, true},   // end of macro: the check is passed on and sees the toggle key
        {0x0000, F1, false},       // toggle consumed, off: F1 itself
        {0x0200, 0, false},        // shift status passes through
        {0x0000, B, false},        // toggle on again, then b
    };
    for (uint32_t flags : {0x0ED7u, 0x0002u}) {
        if (flags == 0x0002u) r.m.add_keys({A, F1, ALT_F10, F1, ALT_F10, B});
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "function " << std::hex << step.function << " flags " << flags);
            Registers in = Resident::caller(step.function, flags);
            Registers out = r.m.interrupt(0x16, in);
            ASSERT_EQ(r.m.last_outcome().ending, Ending::terminated) << name(r.m.last_outcome().ending);
            Registers want = in;
            if (step.function != 0x0200) want.eax = 0xA1A20000 | step.answer;
            else want.eax = out.eax;
            want.cs = out.cs;
            want.ip = out.ip;
            if (step.check) {
                take_check_flags(want, out);
            } else if (step.function == 0x0200) {
                want.eflags = out.eflags;
            }
            EXPECT_EQ(out, want);
        }
    }
}

// The enhanced-keyboard switch on the shipped player, and the same
// requests without it: each step's AX in and the answer, which reaches the
// caller with every other register as it was (a check: ZF clear, IF set).
constexpr uint16_t UP = 0x4800, GREY_UP = 0x48E0, GREY_DOWN = 0x50E0, ENTER = 0x1C0D, KEYPAD_ENTER = 0xE00D;

struct EnhancedStep {
    uint16_t ax;
    uint16_t answer;
    bool check = false;
};

struct EnhancedRow {
    const char* what;
    std::string tail;
    std::vector<uint16_t> keys;
    std::vector<EnhancedStep> steps;
    bool bios_answers_0_as_10h = false;  // an older BIOS, which keeps a grey key's E0h for function 0
};

class EnhancedSwitch : public testing::TestWithParam<EnhancedRow> {};

TEST_P(EnhancedSwitch, AnswersAsServedOrPassedOn)
{
    const EnhancedRow& row = GetParam();
    Resident r(data_file(0, ALT_F10, {{F1, X, Y}, {UP, Z}, {ENTER, X}}), 0xFF, row.tail, row.bios_answers_0_as_10h);
    r.m.add_keys(row.keys);
    for (const EnhancedStep& step : row.steps) {
        SCOPED_TRACE(testing::Message() << row.what << ": AX " << std::hex << step.ax);
        const Registers in = Resident::caller(step.ax);
        const Registers out = r.m.interrupt(0x16, in);
        ASSERT_EQ(r.m.last_outcome().ending, Ending::terminated) << name(r.m.last_outcome().ending);
        Registers want = in;
        want.eax = 0xA1A20000 | step.answer;
        want.cs = out.cs;
        want.ip = out.ip;
        if (step.check) take_check_flags(want, out);
        EXPECT_EQ(out, want);
    }
    EXPECT_EQ(r.m.byte(r.psp, map_symbol("resident_state") + 39), 0) << "ready again";
    EXPECT_EQ(r.m.vector(0x1B), r.bios_break);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnhancedSwitch, testing::Values(
    EnhancedRow{"10h reads and 11h checks play with /E", " M /E /D", {F1, A},
                {{0x1000, X}, {0x1100, Y, true}, {0x1100, Y, true}, {0x1000, Y}, {0x1000, A}}},
    EnhancedRow{"an 11h check that meets the end is passed on with 11h", " M /E /D", {F1, A},
                {{0x1000, X}, {0x1000, Y}, {0x1100, A, true}, {0x1000, A}}},
    EnhancedRow{"function 0 and 1 mix with 10h and 11h", " M /e /D", {F1, A},
                {{0x1000, X}, {0x0100, Y, true}, {0x0000, Y}, {0x1000, A}}},
    EnhancedRow{"a toggle read with 10h: the next key with 10h, macros off", " M /E /D", {ALT_F10, F1, ALT_F10, F1, A},
                {{0x1000, F1}, {0x1000, X}, {0x1000, Y}, {0x1000, A}}},
    EnhancedRow{"grey Up plays Up's macro; grey Down comes back as read", " M /E /D", {GREY_UP, GREY_DOWN, 0x00E0},
                {{0x1000, Z}, {0x1000, GREY_DOWN}, {0x1000, 0x00E0}}},
    EnhancedRow{"off: grey Up comes back as read", " M /E /D", {ALT_F10, GREY_UP, ALT_F10, A},
                {{0x1000, GREY_UP}, {0x1000, A}}},
    EnhancedRow{"function 0 looks nothing up for an E0h byte", " M /E /D", {GREY_UP}, {{0x0000, GREY_UP}}, true},
    EnhancedRow{"the keypad's Enter plays Enter's macro; off, it comes back as read", " M /E /D",
                {KEYPAD_ENTER, ALT_F10, KEYPAD_ENTER, ALT_F10, A}, {{0x1000, X}, {0x1000, KEYPAD_ENTER}, {0x1000, A}}},
    EnhancedRow{"function 0 of an enhanced BIOS gives grey Up as Up, which plays", " M /D", {GREY_UP, A},
                {{0x0000, Z}, {0x0000, A}}},
    EnhancedRow{"12h passes with /E", " M /E /D", {F1, A}, {{0x1000, X}, {0x1200, 0}, {0x1000, Y}, {0x1000, A}}},
    EnhancedRow{"without /E 10h and 11h pass in every state", " M /D", {F1, F1, A, B},
                {{0x1000, F1}, {0x0000, X}, {0x1100, A, true}, {0x1000, A}, {0x0000, Y}, {0x0000, B}}}),
    [](const testing::TestParamInfo<EnhancedRow>& info) { return "row" + std::to_string(info.index); });

// With {BREAK}={ON} the break handler is in the 1Bh vector exactly while a
// macro plays; with {BREAK}={OFF} never.
TEST(FilterContract, BreakVectorPerMacro)
{
    for (uint8_t options : {0, 1}) {
        SCOPED_TRACE(int(options));
        Resident r(data_file(options, 0xFFFF, {{F1, X}}));
        r.m.add_keys({F1, A, F1, B});
        const FarPtr playing = options ? r.bios_break : r.break_handler();
        for (uint16_t want : {X, A, X, B}) {
            Registers out = r.m.interrupt(0x16, Resident::caller(0));
            EXPECT_EQ(uint16_t(out.eax), want);
            EXPECT_EQ(r.m.vector(0x1B), want == X ? playing : r.bios_break);
        }
    }
}

// Ctrl-Break injected at every instruction of every request while a macro
// plays ({BREAK}={ON}): the vector is never lost nor put back twice, the
// macro stops or plays on, and the keys typed meanwhile still arrive. The
// same with 10h and 11h under the enhanced-keyboard switch.
void break_at_every_instruction(const std::string& tail, uint16_t read, uint16_t check)
{
    const std::vector<uint16_t> functions{read, check, read, read, read, read};
    std::vector<uint64_t> costs;
    {
        Resident r(data_file(0, 0xFFFF, {{F1, X, Y, Z}}), 0xFF, tail);
        r.m.add_keys({F1, A});
        for (uint16_t f : functions) {
            const uint64_t before = r.m.instructions();
            r.m.interrupt(0x16, Resident::caller(f));
            costs.push_back(r.m.instructions() - before);
        }
    }
    int stopped = 0, runs = 0;
    for (size_t request = 0; request < functions.size(); ++request) {
        for (uint64_t at = 1; at <= costs[request]; ++at) {
            SCOPED_TRACE(testing::Message() << tail << ": request " << request << ", instruction " << at);
            Resident r(data_file(0, 0xFFFF, {{F1, X, Y, Z}}), 0xFF, tail);
            r.m.add_keys({F1, A});
            std::vector<uint16_t> got;
            bool waiting = false;
            for (size_t i = 0; i < functions.size() && !waiting; ++i) {
                if (i == request) r.m.add_break({at, 0});
                Registers out = r.m.interrupt(0x16, Resident::caller(functions[i]));
                const machine::Outcome& o = r.m.last_outcome();
                ASSERT_NE(o.ending, Ending::crashed) << o.crash_reason;
                waiting = o.ending == Ending::waiting_for_key;
                if (!waiting && functions[i] == read) got.push_back(uint16_t(out.eax));
            }
            ++runs;
            // reads deliver a prefix of x, y, z, then a
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back(), A);
            const std::vector<uint16_t> macro{X, Y, Z};
            for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i], macro.at(i));
            if (got.size() < 4) ++stopped;
            EXPECT_EQ(r.m.vector(0x1B), r.bios_break);
            EXPECT_EQ(r.m.byte(r.psp, map_symbol("resident_state") + 39) & 0x02, 0) << "still playing";
        }
    }
    EXPECT_GT(stopped, 0);
    printf("Ctrl-Break injected at %d instructions; %d stopped the macro\n", runs, stopped);
}

TEST(FilterRace, CtrlBreakAtEveryInstruction) { break_at_every_instruction(" M /D", 0x0000, 0x0100); }

TEST(FilterRace, CtrlBreakAtEveryInstructionOfEnhancedRequests)
{
    break_at_every_instruction(" M /E /D", 0x1000, 0x1100);
}

// Instructions the filter executes per request (without the previous
// handler's) and the caller's stack it uses beyond the interrupt frame.
TEST(FilterFigures, InstructionsAndStack)
{
    std::vector<std::vector<uint16_t>> macros;
    for (uint16_t k = 0; k < 10; ++k) macros.push_back({uint16_t(0x5400 + k * 0x100), X});  // Shift-F1..F10
    macros.push_back({F1, X, Y});
    Resident r(data_file(0, ALT_F10, macros));
    const uint32_t base = r.psp * 16u;
    r.m.count_range(base + map_symbol("filter_stretch_start"), base + map_symbol("filter_stretch_end"));
    r.m.watch_stack(0x8000, 0xFFF0);
    uint64_t clocks = 0;  // of the last request
    auto cost = [&](uint16_t function) {
        const uint64_t before = r.m.range_count(), clocks_before = r.m.range_clocks();
        Registers out = r.m.interrupt(0x16, Resident::caller(function));
        EXPECT_NE(r.m.last_outcome().ending, Ending::waiting_for_key) << function;
        (void)out;
        clocks = r.m.range_clocks() - clocks_before;
        return r.m.range_count() - before;
    };
    r.m.add_keys({A, CTRL_B, F1, 0x5400, ALT_F10, ALT_F10, A});
    struct Figure {
        const char* what;
        uint16_t ax;
        uint64_t count = 0, clocks = 0;
    } figures[] = {
        {"ordinary key", 0},
        {"control key, no match in 11 declarations", 0},
        {"macro key found at the 11th declaration, first word", 0},
        {"playback check", 0x0100},
        {"playback read", 0},
        {"end of macro, macro key found at the first, first word", 0},
        {"end of macro, toggle, toggle, ordinary key", 0},
    };
    for (Figure& f : figures) {
        f.count = cost(f.ax);
        f.clocks = clocks;
        printf("filter instructions: %-55s %4llu\n", f.what, (unsigned long long)f.count);
    }
    // The same requests in 8088 clocks, by the emulated PC's clock model.
    for (const Figure& f : figures)
        printf("filter 8088 clocks: %-55s %5llu\n", f.what, (unsigned long long)f.clocks);
    // The same first declaration's key again, on a fresh read: a match at
    // the 11th costs ten passes of a three-word declaration more than this.
    r.m.add_keys({0x5400});
    const uint64_t found_first = cost(0);
    printf("filter instructions: %-55s %4llu\n", "macro key found at the first declaration, first word",
           (unsigned long long)found_first);
    const uint64_t per_declaration = (figures[2].count - found_first) / 10;
    printf("filter instructions per declaration passed over: about %llu\n", (unsigned long long)per_declaration);
    EXPECT_GT(figures[1].count, figures[0].count);
    EXPECT_LT(figures[4].count, figures[1].count);
    // The counts are exact, not timings: more than shipped is a regression.
    EXPECT_LE(figures[0].count, 11u) << "ordinary key";
    EXPECT_LE(figures[3].count, 22u) << "playback check";
    EXPECT_LE(figures[4].count, 23u) << "playback read";
    // Exact counts of the clock model too, at most as shipped.
    EXPECT_LE(figures[0].clocks, 175u) << "ordinary key";
    EXPECT_LE(figures[3].clocks, 273u) << "playback check";
    EXPECT_LE(figures[4].clocks, 329u) << "playback read";
    const int words = r.m.stack_depth() / 2 - 3;
    printf("caller's stack: %d words beyond the interrupt frame\n", words);
    EXPECT_LE(words, 3);
}

// The first request after a Ctrl-Break stopped a macro (the break came
// as the read that took x returned): the BIOS's 0000h word checked for and
// dropped through the previous handler, then an ordinary key read; the
// filter's code past its stretch counted too. And the caller's stack that
// path takes.
TEST(FilterFigures, BreakWordDropped)
{
    const std::vector<uint8_t> file = data_file(0, 0xFFFF, {{F1, X, Y}});
    uint64_t first_read = 0;
    {
        Resident plain(file);
        plain.m.add_keys({F1});
        const uint64_t before = plain.m.instructions();
        plain.m.interrupt(0x16, Resident::caller(0));
        first_read = plain.m.instructions() - before;
    }
    Resident r(file);
    const uint32_t base = r.psp * 16u;
    r.m.count_range(base + map_symbol("filter_stretch_start"), base + map_symbol("break_word_end"));
    r.m.add_keys({F1});
    r.m.add_break({.at_instruction = first_read - 1, .bios = true, .typed_after = {A}});
    EXPECT_EQ(uint16_t(r.m.interrupt(0x16, Resident::caller(0)).eax), X);
    r.m.watch_stack(0x8000, 0xFFF0);
    const uint64_t before = r.m.range_count();
    EXPECT_EQ(uint16_t(r.m.interrupt(0x16, Resident::caller(0)).eax), A);
    const uint64_t count = r.m.range_count() - before;
    printf("filter instructions: %-55s %4llu\n", "first request after a break stopped a macro, word dropped",
           (unsigned long long)count);
    const int words = r.m.stack_depth() / 2 - 3;
    printf("caller's stack while a break's word is dropped: %d words beyond the interrupt frame\n", words);
    EXPECT_LE(words, 3);
}

// The lookup's cost per declaration word it passes over, from 130 short
// declarations (macro key, one key word, 0 word) in front of the match:
// the match at the 131st less the match at the first, per word between.
// And the ordinary key and a playback read made with 10h under /E.
TEST(FilterFigures, LookupPerDeclarationWordAndEnhancedReads)
{
    std::vector<std::vector<uint16_t>> macros;
    for (uint16_t k = 0; k < 130; ++k) macros.push_back({uint16_t(0x0100 + k), X});  // ASCII 00h, never typed
    macros.push_back({F2, X});
    macros.insert(macros.begin(), {F1, X, Y});
    Resident r(data_file(0, ALT_F10, macros), 0xFF, " M /E /D");
    const uint32_t base = r.psp * 16u;
    r.m.count_range(base + map_symbol("filter_stretch_start"), base + map_symbol("filter_stretch_end"));
    auto cost = [&](uint16_t ax) {
        const uint64_t before = r.m.range_count();
        r.m.interrupt(0x16, Resident::caller(ax));
        EXPECT_EQ(r.m.last_outcome().ending, Ending::terminated) << ax;
        return r.m.range_count() - before;
    };
    r.m.add_keys({F1, A, F2, A});
    const uint64_t first = cost(0);  // F1: found at the first declaration
    cost(0);
    cost(0);                         // y, then the end of F1's macro and a
    const uint64_t last = cost(0);   // F2: found after 130 more
    cost(0);
    const unsigned words = 4 + 130 * 3;  // F1's declaration, then the short ones
    printf("filter instructions per declaration word passed over (130 short declarations): %.2f\n",
           double(last - first) / words);
    EXPECT_LE(double(last - first) / words, 4.0);
    r.m.add_keys({A, F1, A});
    const uint64_t ordinary = cost(0x1000);
    cost(0x1000);  // F1 starts
    const uint64_t playback = cost(0x1000);
    printf("filter instructions: %-55s %4llu\n", "ordinary key read with 10h under /E", (unsigned long long)ordinary);
    printf("filter instructions: %-55s %4llu\n", "playback read with 10h under /E", (unsigned long long)playback);
}

// A data file of exactly `size` bytes: 3-word declarations of never-typed
// keys (ASCII 00h, scan code 01h) in front of `last`, which ends the
// region (cut short of its 0 word when the size leaves no room for it).
std::vector<uint8_t> sized_data_file(size_t size, std::vector<uint16_t> last)
{
    std::vector<uint8_t> file = data_file(0, ALT_F10, {});
    std::vector<uint8_t> tail = data_file(0, 0, {last});
    tail.erase(tail.begin(), tail.begin() + 3);
    while (file.size() + tail.size() + 6 <= size) file.insert(file.end(), {0x00, 0x01, 0x61, 0x1E, 0, 0});
    file.insert(file.end(), tail.begin(), tail.end());
    file.resize(size);
    return file;
}

// The key map sends a control key that can start nothing straight back
// and lets every other one through to the unchanged scan: the answers to a
// few keys, for data files the map must walk exactly as the lookup does.
struct KeyMapRow {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<uint16_t> keys;     // typed, each read with function 0
    std::vector<uint16_t> answers;  // what the reads return
};

class KeyMap : public testing::TestWithParam<KeyMapRow> {};

TEST_P(KeyMap, AnswersAsTheScanWould)
{
    const KeyMapRow& row = GetParam();
    Resident r(row.file);
    r.m.add_keys(row.keys);
    std::vector<uint16_t> got;
    for (size_t i = 0; i < row.answers.size(); ++i) {
        const Registers out = r.m.interrupt(0x16, Resident::caller(0));
        ASSERT_EQ(r.m.last_outcome().ending, Ending::terminated) << row.what << ", read " << i;
        got.push_back(uint16_t(out.eax));
    }
    EXPECT_EQ(got, row.answers) << row.what;
}

std::vector<KeyMapRow> key_map_rows()
{
    std::vector<uint8_t> no_final_0 = data_file(0, ALT_F10, {{F2, X}});
    no_final_0.insert(no_final_0.end(), {0x00, 0x3B, 0x79, 0x15});  // F1, y: no 0 word
    // a 0 inside a declaration: the lookup takes the word after it for a
    // declaration's first, so the map must hold it too
    const std::vector<uint8_t> hidden = data_file(0, 0xFFFF, {{F2, 0, CTRL_B, Z}});
    return {
        {"duplicates: the first declaration wins", data_file(0, 0xFFFF, {{F1, X}, {F1, Y}, {F2, Z}}),
         {F1, CTRL_B, F2, A}, {X, CTRL_B, Z, A}},
        {"a key sharing a macro key's scan code is scanned and comes back", data_file(0, 0xFFFF, {{0x3002, X}}),
         {0x3000, 0x3002, A}, {0x3000, X, A}},
        {"a region without its final 0 word", no_final_0, {F1, CTRL_B, F2, A}, {Y, CTRL_B, X, A}},
        {"a 0 word inside a declaration starts a declaration", hidden, {CTRL_B, A}, {Z, A}},
        {"3 bytes: the toggle alone", data_file(0, ALT_F10, {}), {F1, ALT_F10, CTRL_B, ALT_F10, A},
         {F1, CTRL_B, A}},
        {"3 bytes without a toggle key", data_file(0, 0xFFFF, {}), {F1, CTRL_B}, {F1, CTRL_B}},
        {"65,533 bytes: the last declaration still plays", sized_data_file(65533, {F1, X, Y, Z}),
         {CTRL_B, F1, A}, {CTRL_B, X, Y, Z, A}},
        {"65,535 bytes, the last declaration cut short of its 0 word", sized_data_file(65535, {F1, X, Y, Z}),
         {F1, CTRL_B}, {X, Y, Z, CTRL_B}},
        {"macros off: a macro key comes back, a miss too", data_file(0, ALT_F10, {{F2, X}, {F1, Y}}),
         {ALT_F10, F1, CTRL_B}, {F1, CTRL_B}},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyMap, testing::ValuesIn(key_map_rows()),
                         [](const testing::TestParamInfo<KeyMapRow>& info) { return "row" + std::to_string(info.index); });

struct SizedFile {
    const char* size;
    std::vector<uint8_t> file;
};

// Data files of three sizes whose declarations begin with never-typed keys.
std::vector<SizedFile> three_sizes()
{
    std::vector<std::vector<uint16_t>> declarations;
    for (uint16_t k = 0; k < 130; ++k) declarations.push_back({uint16_t(0x0100 + k), X});
    return {
        {"3-byte", data_file(0, ALT_F10, {})},
        {"130-declaration", data_file(0, ALT_F10, declarations)},
        {"65,535-byte", sized_data_file(65535, {F1, X})},
    };
}

// A control key that starts nothing costs the same few instructions
// whatever the data file's size: 3 bytes, 130 declarations, 65,535 bytes.
// In 8088 clocks too, of which the key map's rotation by the scan code
// (30h here) takes 4 a bit.
TEST(FilterFigures, ControlKeyThatStartsNothing)
{
    const std::vector<SizedFile> files = three_sizes();
    std::vector<uint64_t> all_clocks;
    for (const auto& f : files) {
        Resident r(f.file);
        const uint32_t base = r.psp * 16u;
        r.m.count_range(base + map_symbol("filter_stretch_start"), base + map_symbol("filter_stretch_end"));
        r.m.add_keys({CTRL_B});
        const uint64_t before = r.m.range_count(), clocks_before = r.m.range_clocks();
        const Registers out = r.m.interrupt(0x16, Resident::caller(0));
        const uint64_t count = r.m.range_count() - before;
        const uint64_t clocks = r.m.range_clocks() - clocks_before;
        EXPECT_EQ(uint16_t(out.eax), CTRL_B);
        const std::string what = std::string("control key that starts nothing, ") + f.size + " data file";
        printf("filter instructions: %-55s %4llu\n", what.c_str(), (unsigned long long)count);
        printf("filter 8088 clocks: %-55s %5llu\n", what.c_str(), (unsigned long long)clocks);
        EXPECT_LE(count, 24u) << f.size;  // as shipped
        EXPECT_LE(clocks, 569u) << f.size;
        all_clocks.push_back(clocks);
    }
    EXPECT_EQ(all_clocks[0], all_clocks[1]);
    EXPECT_EQ(all_clocks[0], all_clocks[2]);
}

// Under /E a key read with 10h and looked up in a changed form (grey Down's
// E0h as 00h, a keypad Enter word's E0h scan code as 1Ch) that starts
// nothing is sent back by the key map as well: the same count at every
// size, and the key as 10h gave it.
TEST(FilterFigures, ChangedKeyThatStartsNothing)
{
    const std::vector<SizedFile> files = three_sizes();
    for (const uint16_t key : {uint16_t(0x50E0), uint16_t(0xE000)}) {
        std::vector<uint64_t> counts;
        for (const auto& f : files) {
            Resident r(f.file, 0xFF, " M /E /D");
            const uint32_t base = r.psp * 16u;
            r.m.count_range(base + map_symbol("filter_stretch_start"), base + map_symbol("filter_stretch_end"));
            r.m.add_keys({key});
            const uint64_t before = r.m.range_count();
            const Registers out = r.m.interrupt(0x16, Resident::caller(0x1000));
            counts.push_back(r.m.range_count() - before);
            EXPECT_EQ(uint16_t(out.eax), key) << f.size;
            char what[80];
            snprintf(what, sizeof what, "%04Xh read with 10h, starts nothing, %s data file", key, f.size);
            printf("filter instructions: %-55s %4llu\n", what, (unsigned long long)counts.back());
        }
        EXPECT_EQ(counts[0], counts[1]) << std::hex << key;
        EXPECT_EQ(counts[0], counts[2]) << std::hex << key;
    }
}

}  // namespace

namespace {

// A request made from the player's own segment (the core on its stack, or
// start-up and unload on theirs) is passed on and never re-enters the core.
TEST(FilterContract, RequestFromThePlayersOwnStackIsPassedOn)
{
    Resident r(data_file(0, 0xFFFF, {{F1, X}}));
    r.m.add_keys({F1, F1});
    Registers in = Resident::caller(0);
    in.ss = r.psp;
    in.esp = map_symbol("stack_top") - 8;
    const std::vector<uint8_t> state = r.m.bytes(r.psp, map_symbol("resident_state"), 40);
    Registers out = r.m.interrupt(0x16, in);
    EXPECT_EQ(uint16_t(out.eax), F1);
    EXPECT_EQ(r.m.bytes(r.psp, map_symbol("resident_state"), 40), state) << "the core ran";
    out = r.m.interrupt(0x16, Resident::caller(0));
    EXPECT_EQ(uint16_t(out.eax), X);
}

}  // namespace
