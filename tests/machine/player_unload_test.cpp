// How MACRO.COM leaves on the emulated PC: Ctrl-C while its program runs
// (the unload sequence twice, the data block released once) or while the
// player itself runs, a program that stays on the keyboard vector above
// it, a program that ends while a macro still plays, the Ctrl-Break after
// the one that stopped a macro, and a second copy refused or stacked.
#include <gtest/gtest.h>
#include "machine.hpp"
#include "tests/support/data_file_bytes.hpp"

namespace {

using machine::Ending;
using machine::File;
using machine::Machine;
using machine::Registers;
using machine::Scenario;

// No toggle key in these files.
std::vector<uint8_t> data_file(uint8_t options, const std::vector<std::vector<uint16_t>>& macros)
{
    return test_support::data_file(options, 0xFFFF, macros);
}

constexpr uint16_t F1 = 0x3B00, X = 0x2D78, Y = 0x1579, A = 0x1E61;

// HOOK.COM: hooks INT 16h with a far jump to the previous handler and stays
// resident (32 paragraphs), as a later resident program would.
const std::vector<uint8_t> hook_com{
    0xfa, 0x31, 0xc0, 0x8e, 0xc0, 0x26, 0xa1, 0x58, 0x00, 0xa3, 0x2d, 0x01, 0x26, 0xa1, 0x5a, 0x00, 0xa3,
    0x2f, 0x01, 0x26, 0xc7, 0x06, 0x58, 0x00, 0x28, 0x01, 0x26, 0x8c, 0x0e, 0x5a, 0x00, 0xfb, 0xb8, 0x00,
    0x31, 0xba, 0x20, 0x00, 0xcd, 0x21, 0x2e, 0xff, 0x2e, 0x2d, 0x01, 0x00, 0x00, 0x00, 0x00};

Scenario pc(uint8_t options = 0)
{
    Scenario s;
    s.files = {machine::dos_file("MACRO.COM"), machine::dos_file("KEYTEST.COM"), machine::dos_file("MPROBE.COM"),
               File{"C:\\M.KEY", data_file(options, {{F1, X, Y}})}, File{"C:\\HOOK.COM", hook_com}};
    return s;
}

size_t blocks_of(const Machine& m, uint16_t psp)
{
    size_t n = 0;
    for (const machine::Block& b : m.memory_chain()) n += b.owner == psp;
    return n;
}

TEST(Unload, CtrlCInTheProgramUnloadsOnceAndEndsBoth)
{
    Scenario s = pc();
    s.input = "\x03";
    Machine m(s);
    const machine::FarPtr keyboard = m.vector(0x16);
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M MPROBE.COM k"), 0);
    const uint16_t psp = m.last_program_psp();
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << o.crash_reason;
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_NE(o.console.find("^C"), std::string::npos) << o.console;
    // a second release would have printed "Memory Error."
    EXPECT_EQ(o.console.find("Error"), std::string::npos) << o.console;
    EXPECT_EQ(m.vector(0x16), keyboard);
    EXPECT_EQ(blocks_of(m, psp), 0u);
}

TEST(Unload, CtrlCWithBreakOffKeepsTheExitCode)
{
    Scenario s = pc(1);
    s.input = "\x03";
    machine::Outcome o = machine::run({.program = "C:\\MACRO.COM", .tail = " M MPROBE.COM k", .files = s.files,
                                       .input = "\x03"});
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.exit_code, 1);
}

TEST(Unload, ProgramHookedAboveLeavesAPassThroughFilterResident)
{
    Machine m(pc());
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M HOOK.COM"), 0);
    const uint16_t psp = m.last_program_psp();
    machine::Outcome o = m.run();
    ASSERT_EQ(o.ending, Ending::stayed_resident) << o.console;
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_NE(m.vector(0x16).segment, psp);  // still HOOK.COM's
    // only the player's own block stays: the data block is given back
    size_t kept = 0;
    for (const machine::Block& b : m.memory_chain())
        if (b.owner == psp) {
            ++kept;
            EXPECT_EQ(b.segment, psp);
        }
    EXPECT_EQ(kept, 1u);
    // the chain through HOOK.COM still reaches the filter, which passes F1 on
    m.add_keys({F1});
    Registers in;
    in.eax = 0;
    in.esp = 0xFFF0;
    in.ss = 0x8000;
    Registers out = m.interrupt(0x16, in);
    EXPECT_EQ(uint16_t(out.eax), F1);
}

TEST(Unload, ProgramEndingMidMacroLeavesTheBreakVectorRestored)
{
    Machine m(pc());
    const machine::FarPtr brk = m.vector(0x1B);
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M KEYTEST.COM 5=3B00 0"), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_NE(o.console.find("00 AX=2D78 KEPT"), std::string::npos) << o.console;
    EXPECT_EQ(m.vector(0x1B), brk);
}

// The Ctrl-Break that stops a macro takes the break handler out; the next
// one reaches the previous handler (here the BIOS's own).
TEST(Unload, SecondCtrlBreakGoesToThePreviousHandler)
{
    Machine m(pc());
    const machine::FarPtr brk = m.vector(0x1B);
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M /D"), 0);
    ASSERT_EQ(m.run().ending, Ending::stayed_resident);
    m.add_keys({F1, A, F1});
    Registers read;
    read.esp = 0xFFF0;
    read.ss = 0x8000;
    EXPECT_EQ(uint16_t(m.interrupt(0x16, read).eax), X);
    EXPECT_NE(m.vector(0x1B), brk);  // the macro plays with its break handler in place
    m.add_break({1, 0});
    EXPECT_EQ(uint16_t(m.interrupt(0x16, read).eax), A);  // Y dropped
    EXPECT_EQ(m.last_outcome().breaks_to_bios, 0u);
    EXPECT_EQ(m.vector(0x1B), brk);
    m.add_break({1, 0});
    EXPECT_EQ(uint16_t(m.interrupt(0x16, read).eax), X);  // the same macro again, from its start
    EXPECT_EQ(m.last_outcome().breaks_to_bios, 1u);
}

// Ctrl-C while the player itself is the current program: DOS acts on it
// at the first console call after the banner, here the message of a
// refused environment release on the way to staying resident. One run of
// the unload sequence ends the player with nothing of it left.
TEST(Unload, CtrlCWhileThePlayerIsCurrentEndsIt)
{
    Scenario s = pc();
    s.faults = {{0x49, 1, machine::FaultKind::fail, 8}};
    const std::string banner_end = "without any warranty.\r\n\n";
    // the first instruction count at which the whole banner has been written
    uint64_t lo = 1, hi = 1'000'000;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        Scenario probe = s;
        probe.budget = mid;
        Machine pm(probe);
        pm.start("C:\\MACRO.COM", " M /D");
        const std::string c = pm.run().console;
        if (c.find(banner_end) != std::string::npos) hi = mid; else lo = mid + 1;
    }
    s.breaks = {{lo, 0}};
    Machine m(s);
    const machine::FarPtr keyboard = m.vector(0x16);
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M /D"), 0);
    const uint16_t psp = m.last_program_psp();
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << o.crash_reason;
    EXPECT_EQ(o.termination_type, 0);
    EXPECT_EQ(o.breaks_to_bios, 1u);
    EXPECT_TRUE(o.console.ends_with(banner_end + "^C\r\n")) << o.console;
    // the release was refused (bit 7) before the message could be shown
    EXPECT_EQ(o.exit_code, 130);
    EXPECT_EQ(m.vector(0x16), keyboard);
    EXPECT_EQ(blocks_of(m, psp), 0u);
}

TEST(SecondCopy, RefusedOverACopyStackedWithBreakOff)
{
    Scenario s = pc();
    s.files.push_back(File{"C:\\OFF.KEY", data_file(1, {{F1, A}})});
    Machine m(s);
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M /D"), 0);
    ASSERT_EQ(m.run().ending, Ending::stayed_resident);
    const machine::FarPtr first = m.vector(0x16);

    // 128 OR the refused copy's options, resident mode included
    const struct {
        const char* tail;
        uint8_t exit_code;
    } refused[] = {{" M KEYTEST.COM", 128}, {" M.KEY /D", 130}, {" OFF /D", 131}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.tail);
        ASSERT_EQ(m.start("C:\\MACRO.COM", row.tail), 0);
        const uint16_t psp = m.last_program_psp();
        machine::Outcome o = m.run();
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_NE(o.console.find("Keyquill already installed.\r\n\r\n"), std::string::npos);
        EXPECT_EQ(o.exit_code, row.exit_code);
        EXPECT_EQ(m.vector(0x16), first);
        EXPECT_EQ(blocks_of(m, psp), 0u);
    }
    // {BREAK}={OFF} in execution mode stacks on top: it reads through the
    // first copy, which turns F1 into x before the new copy sees it
    m.add_keys({F1});
    ASSERT_EQ(m.start("C:\\MACRO.COM", " OFF KEYTEST.COM 0 0"), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.console.find("00 AX=2D78"), std::string::npos) << o.console;
    EXPECT_EQ(m.vector(0x16), first);
}

// A copy left detached under HOOK.COM plays no macros: once HOOK.COM has
// unhooked, the detached filter is the top hook again, and a new copy with
// {BREAK}={ON} installs over it instead of being refused.
TEST(SecondCopy, InstallsOverADetachedCopy)
{
    Machine m(pc());
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M HOOK.COM"), 0);
    const uint16_t first = m.last_program_psp();
    ASSERT_EQ(m.run().ending, Ending::stayed_resident);
    // HOOK.COM keeps the vector it replaced at 12Dh: the detached filter
    const uint16_t hook = m.vector(0x16).segment;
    const machine::FarPtr detached{m.word(hook, 0x12D), m.word(hook, 0x12F)};
    ASSERT_EQ(detached.segment, first);
    m.set_vector(0x16, detached);

    ASSERT_EQ(m.start("C:\\MACRO.COM", " M /D"), 0);
    const uint16_t second = m.last_program_psp();
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::stayed_resident) << o.console;
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.console.find("already installed"), std::string::npos) << o.console;
    EXPECT_EQ(m.vector(0x16).segment, second);
    // the new copy plays F1, reading through the detached one
    m.add_keys({F1});
    Registers in;
    in.esp = 0xFFF0;
    in.ss = 0x8000;
    EXPECT_EQ(uint16_t(m.interrupt(0x16, in).eax), X);
}

}  // namespace
