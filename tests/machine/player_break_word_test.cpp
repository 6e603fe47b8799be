// The Ctrl-Break that stops a macro reaches neither DOS nor the program:
// the BIOS's 0000h word that follows it is taken out of the way by the
// first request after it, whatever that request is; a Ctrl-Break while no
// macro plays (or with {BREAK}={OFF}) goes the usual way. Then MACRO.COM
// in execution mode around a program that reads through DOS, and one that
// Ctrl-Break ends.
#include <gtest/gtest.h>
#include "caller_registers.hpp"
#include "image_map.hpp"
#include "machine.hpp"
#include "tests/support/data_file_bytes.hpp"

namespace {

using machine::Break;
using machine::Ending;
using machine::File;
using machine::Machine;
using machine::Registers;
using machine::Scenario;
using test_support::data_file;

constexpr uint16_t F1 = 0x3B00, X = 0x2D78, Y = 0x1579, Z = 0x2C7A, A = 0x1E61, Q = 0x1071, R = 0x1372;

// A Ctrl-Break as the BIOS gives it, at the first instruction of a request
// where interrupts are on (the filter's entry enables them): then the
// keys typed after it.
Break bios_break(std::vector<uint16_t> typed_after) { return {.at_instruction = 1, .bios = true, .typed_after = typed_after}; }

struct Resident {
    Machine m;
    uint16_t psp = 0;
    machine::FarPtr bios_break_vector;

    Resident(std::vector<uint8_t> file, const std::string& tail) : m(scenario(std::move(file)))
    {
        bios_break_vector = m.vector(0x1B);
        EXPECT_EQ(m.start("C:\\MACRO.COM", tail), 0);
        psp = m.last_program_psp();
        EXPECT_EQ(m.run().ending, Ending::stayed_resident);
    }
    static Scenario scenario(std::vector<uint8_t> file)
    {
        Scenario s;
        s.files = {machine::dos_file("MACRO.COM"), File{"C:\\M.KEY", std::move(file)}};
        return s;
    }
    Registers request(uint16_t ax)
    {
        const Registers out = m.interrupt(0x16, machine::caller_registers(0xA1A20000 | ax, 0xC3C2C1C0, 0x0ED7));
        EXPECT_EQ(m.last_outcome().ending, Ending::terminated) << std::hex << ax;
        return out;
    }
    uint8_t state_flags() { return m.byte(psp, uint16_t(map_symbol("MACRO.COM", "resident_state") + 39)); }
};

struct Row {
    const char* what;
    const char* tail;
    uint16_t read;      // the function that starts the macro
    uint16_t after;     // the first request after the break
    uint16_t answer;    // its AX
    bool then_read;     // the key stays: a read with `read` then gets it
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class AfterABreakThatStoppedAMacro : public testing::TestWithParam<Row> {};

// x plays, a Ctrl-Break stops the macro in the next request, and that
// request answers as if the break had left nothing: with the key typed
// after it, never with 0000h.
TEST_P(AfterABreakThatStoppedAMacro, TheRequestGetsTheNextTypedKey)
{
    const Row& row = GetParam();
    Resident r(data_file(0, 0xFFFF, {{F1, X, Y, Z}}), row.tail);
    r.m.add_keys({F1});
    EXPECT_EQ(uint16_t(r.request(row.read).eax), X);
    r.m.add_break(bios_break({A}));
    const Registers out = r.request(row.after);
    EXPECT_EQ(uint16_t(out.eax), row.answer) << row.what;
    if ((row.after & 0x0F00) == 0x0100) {
        EXPECT_EQ(out.eflags & 0x40, 0u) << "a key waits";
    }
    if (row.then_read) {
        EXPECT_EQ(uint16_t(r.request(row.read).eax), A) << row.what << ": the read after it";
    }
    EXPECT_EQ(r.m.last_outcome().breaks_to_bios, 0u);
    EXPECT_EQ(r.m.vector(0x1B), r.bios_break_vector);
    EXPECT_EQ(r.state_flags(), 0) << "ready, nothing due";
}

INSTANTIATE_TEST_SUITE_P(Functions, AfterABreakThatStoppedAMacro, testing::Values(
    Row{"a read", " M /D", 0x0000, 0x0000, A, false},
    Row{"a check", " M /D", 0x0000, 0x0100, A, true},
    Row{"a read with 10h under /E", " M /E /D", 0x1000, 0x1000, A, false},
    Row{"a check with 11h under /E", " M /E /D", 0x1000, 0x1100, A, true},
    Row{"a read with 10h without /E", " M /D", 0x0000, 0x1000, A, false},
    Row{"the shift state", " M /D", 0x0000, 0x0200, 0x0200, true}),
    [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

// Only after a break that stopped a macro: while none plays, and with
// {BREAK}={OFF} (the macro plays on), the word reaches the program.
TEST(BreakWord, GoesTheUsualWayWhenNoMacroWasStopped)
{
    {
        Resident r(data_file(0, 0xFFFF, {{F1, X}}), " M /D");
        r.m.add_break(bios_break({A}));
        EXPECT_EQ(uint16_t(r.request(0).eax), 0x0000) << "no macro plays";
        EXPECT_EQ(r.m.last_outcome().breaks_to_bios, 1u);
        EXPECT_EQ(uint16_t(r.request(0).eax), A);
    }
    Resident r(data_file(1, 0xFFFF, {{F1, X, Y, Z}}), " M /D");
    r.m.add_keys({F1});
    EXPECT_EQ(uint16_t(r.request(0).eax), X);
    r.m.add_break(bios_break({A}));
    std::vector<uint16_t> got;
    for (int i = 0; i < 4; ++i) got.push_back(uint16_t(r.request(0).eax));
    EXPECT_EQ(got, (std::vector<uint16_t>{Y, Z, 0x0000, A})) << "{BREAK}={OFF}";
}

// Only that one word: a 0000h word typed after the break (Alt with the
// keypad's 0 on some keyboards) is the user's and arrives.
TEST(BreakWord, OnlyTheOneWordIsDropped)
{
    Resident r(data_file(0, 0xFFFF, {{F1, X, Y}}), " M /D");
    r.m.add_keys({F1});
    EXPECT_EQ(uint16_t(r.request(0).eax), X);
    r.m.add_break(bios_break({0x0000, A}));
    EXPECT_EQ(uint16_t(r.request(0).eax), 0x0000);
    EXPECT_EQ(uint16_t(r.request(0).eax), A);
}

// A program that reads its keys through DOS (MPROBE's k: function 08h,
// and it prints after each key) with a long macro playing: Ctrl-Break
// stops the macro, DOS never sees the break, and the program goes on with
// the keys typed after it. The break meets DOS's check as the program
// prints, its check before a read, or its read; on DOS 2 and 3.
TEST(BreakWord, ADosReadingProgramGoesOnWithTheNextTypedKeys)
{
    for (uint8_t dos_major : {2, 3}) {
        Scenario s;
        s.files = {machine::dos_file("MACRO.COM"), machine::dos_file("MPROBE.COM"),
                   File{"C:\\M.KEY", data_file(0, 0xFFFF, {{F1, X, Y, Z, X, Y, Z}})}};
        s.console_reads_keyboard = true;
        s.dos_major = dos_major;
        s.keys = {F1};
        auto run = [&](const Break* at) {
            Machine m(s);
            if (at) m.add_break(*at);
            m.start("C:\\MACRO.COM", " M MPROBE.COM k k k");
            return m.run();
        };
        const machine::Outcome plain = run(nullptr);
        ASSERT_NE(plain.console.find("k=0078\r\nk=0079\r\nk=007A\r\n"), std::string::npos) << plain.console;
        // DOS's reads of the first two keys; before each, its check
        std::vector<size_t> reads;
        for (size_t i = 0; i < plain.key_requests.size(); ++i)
            if (plain.key_requests[i].ax_in == 0x0000) reads.push_back(i);
        ASSERT_GE(reads.size(), 2u);
        ASSERT_EQ(plain.key_requests[reads[0] + 1].ax_in, 0x0100) << "DOS's check as the program prints";
        ASSERT_EQ(plain.key_requests[reads[1] - 1].ax_in, 0x0100) << "DOS's check before its read";
        for (size_t request : {reads[0] + 1, reads[1] - 1, reads[1]}) {
            SCOPED_TRACE(testing::Message() << "DOS " << int(dos_major) << ", break before request " << request);
            const Break at{.before_key_request = unsigned(request + 1), .bios = true, .typed_after = {Q, R}};
            const machine::Outcome o = run(&at);
            EXPECT_EQ(o.ending, Ending::terminated) << o.console;
            EXPECT_EQ(o.console.find("^C"), std::string::npos) << o.console;
            EXPECT_NE(o.console.find("k=0078\r\nk=0071\r\nk=0072\r\n"), std::string::npos) << o.console;
            EXPECT_EQ(o.exit_code, 0);
            EXPECT_EQ(o.breaks_to_bios, 0u);
        }
    }
}

// Ctrl-Break ending the program MACRO.COM runs (no macro playing): the
// program reads the word, DOS acts on the break as it prints it,
// and MACRO.COM's Ctrl-C exit unloads it: INT 16h and 1Bh back, the data
// block given back once, the exit code the data file's.
TEST(BreakWord, CtrlBreakEndingTheProgramUnloadsThePlayer)
{
    for (uint8_t dos_major : {2, 3}) {
        SCOPED_TRACE(int(dos_major));
        Scenario s;
        s.files = {machine::dos_file("MACRO.COM"), machine::dos_file("KEYTEST.COM"),
                   File{"C:\\M.KEY", data_file(0, 0xFFFF, {{F1, X}})}};
        s.dos_major = dos_major;
        s.keys = {A, A, A};
        s.breaks = {{.before_key_request = 2, .bios = true}};
        Machine m(s);
        const machine::FarPtr keyboard = m.vector(0x16), brk = m.vector(0x1B);
        ASSERT_EQ(m.start("C:\\MACRO.COM", " M KEYTEST.COM 0 0 0"), 0);
        const uint16_t psp = m.last_program_psp();
        const machine::Outcome o = m.run();
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_NE(o.console.find("00 AX=1E61 KEPT\r\n^C\r\n"), std::string::npos) << o.console;
        EXPECT_EQ(o.console.find("Error"), std::string::npos) << o.console;
        EXPECT_EQ(m.vector(0x16), keyboard);
        EXPECT_EQ(m.vector(0x1B), brk);
        for (const machine::Block& b : m.memory_chain()) EXPECT_NE(b.owner, psp);
    }
}

}  // namespace
