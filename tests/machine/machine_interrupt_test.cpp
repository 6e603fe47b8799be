// The PC's interrupt machinery: a program that hooks INT 16h and chains,
// per-request instruction counts and stack use, Ctrl-Break injection,
// registers around a request, CPU faults, the budget and the 386 check.
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "machine.hpp"
#include "image_map.hpp"
#include "tests/support/stored_keys.hpp"
#include "tests/support/test_names.hpp"

namespace {

using machine::Ending;
using machine::File;
using machine::Machine;
using machine::Scenario;

File com(const std::string& name, std::vector<uint8_t> code) { return File{"C:\\" + name, std::move(code)}; }

Scenario hook_scenario()
{
    Scenario s;
    s.files = {machine::dos_file("MHOOK.COM")};
    s.keys = {0x1E61, 0x2D78};  // a, x
    return s;
}

TEST(Hook, ChainedHandlerIsDispatchedThroughTheVectorTable)
{
    Machine m(hook_scenario());
    ASSERT_EQ(m.start("MHOOK.COM", ""), 0);
    uint16_t psp = m.last_program_psp();
    m.count_range(psp * 16u + map_symbol("MHOOK.COM", "handler_begin"), psp * 16u + map_symbol("MHOOK.COM", "handler_end"));
    m.watch_stack(psp, 0xFFFE);
    machine::Outcome o = m.run();
    // The check passes through (far jump), the reads come back plus one.
    EXPECT_EQ(o.console, "aby3");
    EXPECT_EQ(o.exit_code, 3);
    EXPECT_EQ(m.vector(0x16), (machine::FarPtr{0x16 * 8, Machine::rom_segment}));
    ASSERT_EQ(o.key_requests.size(), 3u);
    std::vector<uint16_t> functions{0x0100, 0x0000, 0x0000}, answers{0x1E61, 0x1E62, 0x2D79};
    for (size_t i = 0; i < 3; ++i) {
        const machine::KeyRequest& r = o.key_requests[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.ax_in & 0xFF00, functions[i]);
        EXPECT_EQ(r.ax_out, answers[i]);
        ASSERT_TRUE(r.returned());
        // Everything but the ROM's own two instructions (INT, IRET) ran in the handler.
        EXPECT_EQ(r.cost(), r.in_range + 2);
        EXPECT_GT(r.in_range, 2u);
    }
    // INT frame, then the handler's PUSHF and far call: 12 bytes of the caller's stack.
    EXPECT_EQ(m.stack_depth(), 12);
}

TEST(Hook, BreakBeforeARequestReachesDosThroughTheBios)
{
    Scenario s = hook_scenario();
    s.breaks = {{0, 2}};
    s.program = "MHOOK.COM";
    machine::Outcome o = machine::run(s);
    // DOS notices the break at its next console call and ends the program.
    EXPECT_EQ(o.console, "a^C\r\n");
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.termination_type, 1);
    EXPECT_EQ(o.breaks_to_bios, 1u);
}

// INT 1Bh handler poked at 0050:0000: stores AX at 0050:0010, counts at 0050:0012.
const std::vector<uint8_t> break_handler{0x2E, 0xA3, 0x10, 0x00, 0x2E, 0xFF, 0x06, 0x12, 0x00, 0xCF};

TEST(Break, BeforeARequestGoesToTheProgramsHandlerAndLeavesTheRequestAlone)
{
    Scenario s;
    s.files = {machine::dos_file("KEYTEST.COM")};
    s.keys = {0x1E61, 0x3062};
    auto run_keytest = [&](bool with_break) {
        Machine m(s);
        m.poke(0x50, 0, break_handler);
        m.set_vector(0x1B, {0, 0x50});
        if (with_break) m.add_break({0, 2});
        EXPECT_EQ(m.start("KEYTEST.COM", " 0 0"), 0);
        machine::Outcome o = m.run();
        EXPECT_EQ(o.breaks_to_bios, 0u);
        EXPECT_EQ(m.word(0x50, 0x12), with_break ? 1 : 0);
        return o.console;
    };
    std::string plain = run_keytest(false);
    EXPECT_EQ(plain, "00 AX=1E61 KEPT\r\n00 AX=3062 KEPT\r\n");
    EXPECT_EQ(run_keytest(true), plain);
}

TEST(Hook, DossConsoleReadsPassThroughAHookedVector)
{
    Scenario s;
    s.files = {machine::dos_file("MPROBE.COM")};
    s.console_reads_keyboard = true;
    s.keys = {0x1E61, 0x1C0D};
    Machine m(s);
    // At 0050:0000: pushf; call far [cs:20h]; inc al; iret -- the old vector at 0050:0020.
    m.poke(0x50, 0, {0x9C, 0x2E, 0xFF, 0x1E, 0x20, 0x00, 0xFE, 0xC0, 0xCF});
    machine::FarPtr old = m.vector(0x16);
    m.poke(0x50, 0x20, {uint8_t(old.offset), uint8_t(old.offset >> 8), uint8_t(old.segment), uint8_t(old.segment >> 8)});
    m.set_vector(0x16, {0, 0x50});
    ASSERT_EQ(m.start("MPROBE.COM", " k k"), 0);
    EXPECT_EQ(m.run().console, "k=0062\r\nk=000E\r\n");
}

struct BreakRow {
    const char* what;
    std::vector<uint8_t> code;
    uint64_t at;
    uint16_t breaks_seen;
    uint16_t ax_seen;  // AX when the break arrived
};

class BreakAt : public testing::TestWithParam<BreakRow> {};

TEST_P(BreakAt, Instruction)
{
    const BreakRow& row = GetParam();
    Scenario s;
    s.files = {com("LOOP.COM", row.code)};
    s.budget = 2000;
    s.breaks = {{row.at, 0}};
    Machine m(s);
    m.poke(0x50, 0, break_handler);
    m.set_vector(0x1B, {0, 0x50});
    ASSERT_EQ(m.start("LOOP.COM", ""), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::out_of_budget);
    EXPECT_EQ(o.instructions, 2000u);
    EXPECT_EQ(m.word(0x50, 0x12), row.breaks_seen);
    EXPECT_EQ(m.word(0x50, 0x10), row.ax_seen);
}

void PrintTo(const BreakRow& row, std::ostream* os) { *os << row.what; }

// sti; xor ax,ax; again: inc ax; jmp again -- after 2 + 2k instructions AX = k.
const std::vector<uint8_t> counting_loop{0xFB, 0x31, 0xC0, 0x40, 0xEB, 0xFD};

INSTANTIATE_TEST_SUITE_P(Rows, BreakAt,
    testing::Values(BreakRow{"after 502 instructions", counting_loop, 502, 1, 250},
                    BreakRow{"after 2 instructions", counting_loop, 2, 1, 0},
                    BreakRow{"held while interrupts are off", {0xFA, 0x31, 0xC0, 0x40, 0xEB, 0xFD}, 502, 0, 0}),
    [](const auto& info) { return test_support::row_name(info.param.what); });

TEST(Registers, OnlyAxAndTheFlagsOfACheckChange)
{
    Scenario s;
    s.keys = {0x3B00};
    Machine m(s);
    machine::Registers in;
    in.ebx = 0xB3B2B1B0;
    in.ecx = 0xC3C2C1C0;
    in.edx = 0xD3D2D1D0;
    in.esi = 0x53525150;
    in.edi = 0xE3E2E1E0;
    in.ebp = 0x7B7A7978;
    in.esp = 0x0000FFF0;
    in.ss = 0x2000;
    in.ds = 0x1111;
    in.es = 0x2222;
    in.fs = 0x3333;
    in.gs = 0x4444;
    in.eflags = 0x0ED7;  // ZF set going in (bit 1 always reads 1)

    in.eax = 0xA1A20100;  // check
    machine::Registers out = m.interrupt(0x16, in);
    EXPECT_EQ(m.last_outcome().ending, Ending::terminated);
    machine::Registers want = in;
    want.eax = 0xA1A23B00;
    want.eflags = (in.eflags & ~0x40u) | 0x200;  // ZF clear: a key waits
    want.cs = out.cs;
    want.ip = out.ip;
    EXPECT_EQ(out, want);

    in.eax = 0xA1A20000;  // read
    out = m.interrupt(0x16, in);
    want.eflags = in.eflags;
    EXPECT_EQ(out, want);

    out = m.interrupt(0x16, in);
    EXPECT_EQ(m.last_outcome().ending, Ending::waiting_for_key);
}

TEST(Registers, ACallerStubLeavesAWaitingProgramAsItWas)
{
    Scenario s;
    s.files = {machine::dos_file("KEYTEST.COM")};
    s.keys = {0x1E61};
    Machine m(s);
    ASSERT_EQ(m.start("KEYTEST.COM", " 0 0"), 0);
    ASSERT_EQ(m.run().ending, Ending::waiting_for_key);
    machine::Registers check;
    check.eax = 0x0100;
    check.ss = 0x2000;
    check.esp = 0xFFF0;
    EXPECT_EQ(m.interrupt(0x16, check).eflags & 0x40, 0x40u);  // nothing waiting
    m.add_keys({0x3062});
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.console, "00 AX=3062 KEPT\r\n");
}

// The BIOS keyboard service as an enhanced keyboard's BIOS answers: 10h
// gives every key (an F0h ASCII byte as 00h); 0 gives the 84-key forms
// and skips the keys it does not know, and so does a check with 1; an
// older BIOS answers 0 as 10h.
TEST(Bios, ReadsGiveEachFunctionItsFormOfTheKeys)
{
    // grey Up, keypad Enter, keypad Ctrl-Enter, keypad slash, F11, Alt-Esc, the character E0h, a
    const std::vector<uint16_t> typed{0x48E0, 0xE00D, 0xE00A, 0xE02F, 0x8500, 0x01F0, 0x00E0, 0x1E61};
    struct Case {
        uint16_t function;
        bool older_bios;
        std::vector<uint16_t> read;
    };
    const std::vector<uint16_t> enhanced_forms{0x48E0, 0xE00D, 0xE00A, 0xE02F, 0x8500, 0x0100, 0x00E0, 0x1E61};
    for (const Case& c : {Case{0x1000, false, enhanced_forms},
                          Case{0x0000, false, {0x4800, 0x1C0D, 0x1C0A, 0x352F, 0x00E0, 0x1E61}},
                          Case{0x0000, true, enhanced_forms}}) {
        SCOPED_TRACE(testing::Message() << "function " << std::hex << c.function << (c.older_bios ? ", older BIOS" : ""));
        Scenario s;
        s.keys = typed;
        s.bios_answers_0_as_10h = c.older_bios;
        Machine m(s);
        machine::Registers in;
        in.ss = 0x2000;
        in.esp = 0xFFF0;
        std::vector<uint16_t> got;
        for (;;) {
            in.eax = c.function;
            const machine::Registers out = m.interrupt(0x16, in);
            if (m.last_outcome().ending != Ending::terminated) break;
            got.push_back(uint16_t(out.eax));
        }
        EXPECT_EQ(got, c.read);
    }
    // a check with 1 drops F11 and reports the key after it, which stays
    Scenario s;
    s.keys = {0x8500, 0x48E0};
    Machine m(s);
    machine::Registers in;
    in.ss = 0x2000;
    in.esp = 0xFFF0;
    for (uint32_t function : {0x0100u, 0x0100u, 0x0000u}) {
        in.eax = function;
        const machine::Registers out = m.interrupt(0x16, in);
        EXPECT_EQ(uint16_t(out.eax), 0x4800);
        if (function == 0x0100) {
            EXPECT_EQ(out.eflags & 0x40, 0u);
        }
    }
    in.eax = 0x1100;
    EXPECT_EQ(m.interrupt(0x16, in).eflags & 0x40, 0x40u) << "nothing left";
}

// Every key as DOSBox's and DOSBox-X's BIOSes store it (stored_keys.hpp):
// the emulated BIOS gives it as they do, with 10h and with 0 (which passes
// the enhanced keyboard's own keys by: the key after it comes instead).
TEST(Bios, GivesStoredKeysAsTheRealBiosesDo)
{
    machine::Registers in;
    in.ss = 0x2000;
    in.esp = 0xFFF0;
    for (const auto& k : test_support::stored_keys) {
        SCOPED_TRACE(std::string(k.modifier) + " " + k.key);
        Machine m;
        m.add_keys({k.stored, k.stored, 0x1E61});
        in.eax = 0x1000;
        EXPECT_EQ(uint16_t(m.interrupt(0x16, in).eax), k.from_10h);
        in.eax = 0x0000;
        EXPECT_EQ(uint16_t(m.interrupt(0x16, in).eax), k.from_0 == test_support::skipped_by_0 ? 0x1E61 : k.from_0);
    }
}

struct CrashRow {
    const char* what;
    std::vector<uint8_t> code;
    Ending ending;
    std::string reason;
    uint16_t ip;
};

void PrintTo(const CrashRow& row, std::ostream* os) { *os << row.what; }

class Crash : public testing::TestWithParam<CrashRow> {};

TEST_P(Crash, EndsTheRunWithWhereItHappened)
{
    const CrashRow& row = GetParam();
    Scenario s;
    s.files = {com("BAD.COM", row.code)};
    s.budget = 1000;
    Machine m(s);
    ASSERT_EQ(m.start("BAD.COM", ""), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, row.ending) << name(o.ending) << " " << o.crash_reason;
    if (row.ending == Ending::crashed) {
        EXPECT_NE(o.crash_reason.find(row.reason), std::string::npos) << o.crash_reason;
        EXPECT_EQ(o.crash_at.segment, row.ip < 0x100 ? 0 : m.last_program_psp());
        EXPECT_EQ(o.crash_at.offset, row.ip);
    } else {
        EXPECT_EQ(o.instructions, 1000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Crash,
    testing::Values(CrashRow{"divide by zero", {0x31, 0xC9, 0xF7, 0xF1}, Ending::crashed, "divide error", 0x102},
                    CrashRow{"a jump to 0:0", {0xEA, 0, 0, 0, 0}, Ending::crashed, "vector table", 0},
                    CrashRow{"an invalid opcode", {0x90, 0x0F, 0x0B}, Ending::crashed, "Invalid instruction", 0x101},
                    CrashRow{"a halt", {0xFB, 0xF4}, Ending::crashed, "halted", 0x101},
                    CrashRow{"an endless loop", {0xEB, 0xFE}, Ending::out_of_budget, "", 0}),
    [](const auto& info) { return test_support::row_name(info.param.what); });

// The entry prologue of the C++ images refuses processors older than the 386.
class OlderProcessor : public testing::TestWithParam<const char*> {};

TEST_P(OlderProcessor, ImageRefusesToRun)
{
    // DOS 1 has no 4Ch: the refusal ends there through INT 20h, exit code 0.
    for (uint8_t dos_major : {3, 1}) {
        for (uint16_t processor : {86, 286, 386}) {
            SCOPED_TRACE(testing::Message() << "DOS " << int(dos_major) << ", processor " << processor);
            Scenario s;
            s.files = {machine::dos_file(GetParam())};
            s.program = GetParam();
            s.tail = " 0";
            s.processor = processor;
            s.dos_major = dos_major;
            machine::Outcome o = machine::run(s);
            if (processor < 386) {
                EXPECT_EQ(o.console, "Needs a 386 or later.\r\n");
                EXPECT_EQ(o.ending, Ending::terminated);
                EXPECT_EQ(o.exit_code, dos_major >= 2 ? 1 : 0);
            } else {
                EXPECT_EQ(o.console.find("Needs a 386"), std::string::npos);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Images, OlderProcessor, testing::Values("KEYTEST.COM", "MPROBE.COM"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

// COMPILER.COM is 8086 code throughout: it compiles on every processor, and
// DOS 1 still ends it with its version report.
TEST(EveryProcessor, CompilerCompiles)
{
    const std::string source = "{BREAK}={ON}{KEY}={F1}{START}a{STOP}";
    for (uint16_t processor : {86, 286, 386}) {
        SCOPED_TRACE(testing::Message() << "processor " << processor);
        Scenario s;
        s.files = {machine::dos_file("COMPILER.COM"), File{"C:\\ONE.SRC", std::vector<uint8_t>(source.begin(), source.end())}};
        s.program = "COMPILER.COM";
        s.tail = " ONE ONE";
        s.processor = processor;
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_NE(o.console.find("1 macro(s) defined."), std::string::npos) << o.console;
        ASSERT_NE(o.file("C:\\ONE.KEY"), nullptr);
        EXPECT_EQ(o.file("C:\\ONE.KEY")->data, (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00}));
        s.dos_major = 1;
        o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_NE(o.console.find("Invaild DOS Version."), std::string::npos) << o.console;
        EXPECT_EQ(o.file("C:\\ONE.KEY"), nullptr);
    }
}

// RECORD.COM is 8086 code throughout: on every processor it records the
// keys typed into COMPILER.COM's prompts (read through INT 16h function 0,
// as DOS's console driver reads them), and the program it ran compiles.
TEST(EveryProcessor, RecorderRecords)
{
    const std::string source = "{BREAK}={ON}{KEY}={F1}{START}a{STOP}";
    constexpr uint16_t learn = 0x8300, f5 = 0x3F00, enter = 0x1C0D;
    for (uint16_t processor : {86, 286, 386}) {
        SCOPED_TRACE(testing::Message() << "processor " << processor);
        Scenario s;
        s.files = {machine::dos_file("RECORD.COM"), machine::dos_file("COMPILER.COM"),
                   File{"C:\\ONE.SRC", std::vector<uint8_t>(source.begin(), source.end())}};
        s.program = "RECORD.COM";
        s.tail = " F COMPILER.COM";
        s.console_reads_keyboard = true;
        s.keys = {learn, f5, 0x184F, 0x314E, 0x1245, enter, learn, enter};  // O N E: the source; the data's default
        s.processor = processor;
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_EQ(o.exit_code, 0);
        EXPECT_NE(o.console.find("1 macro(s) defined."), std::string::npos) << o.console;
        EXPECT_NE(o.console.find("1 macro recorded into \"F.SRC\".\r\n"), std::string::npos) << o.console;
        ASSERT_NE(o.file("C:\\ONE.KEY"), nullptr);
        ASSERT_NE(o.file("C:\\F.SRC"), nullptr);
        EXPECT_EQ(std::string(o.file("C:\\F.SRC")->data.begin(), o.file("C:\\F.SRC")->data.end()),
                  "{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\nONE{ENTER}\r\n{STOP}\r\n");
    }
}

}  // namespace
