// Ctrl-Break as a real BIOS issues it and DOS acts on it: the buffer
// emptied, 0040:0071h marked, INT 1Bh, then the 0000h word; DOS's break
// check at the next call of whichever program makes it (the parent too
// once its child has ended), its console turning the word into Ctrl-C,
// and BREAK ON.
#include <gtest/gtest.h>
#include "image_map.hpp"
#include "machine.hpp"

namespace {

using machine::Break;
using machine::Ending;
using machine::File;
using machine::Machine;
using machine::Scenario;

constexpr uint16_t A = 0x1E61, B = 0x3062, C = 0x2E63;

// An INT 1Bh handler at 0050:0000 in place of the ROM's (so DOS's console
// driver never marks the break): it keeps 0040:0071h at 0050:0030, the
// flags of an INT 16h check (ZF set: the buffer empty) at 0050:0032, and
// counts its calls at 0050:0034.
const std::vector<uint8_t> watching_break_handler{
    0x50, 0x1E, 0x31, 0xC0, 0x8E, 0xD8,  // push ax; push ds; xor ax,ax; mov ds,ax
    0xA0, 0x71, 0x04, 0x2E, 0xA2, 0x30, 0x00,  // mov al,[471h]; mov cs:[30h],al
    0xB4, 0x01, 0xCD, 0x16, 0x9C, 0x58, 0x2E, 0xA3, 0x32, 0x00,  // check; pushf; pop ax; mov cs:[32h],ax
    0x2E, 0xFF, 0x06, 0x34, 0x00,  // inc word cs:[34h]
    0x1F, 0x58, 0xCF};             // pop ds; pop ax; iret

void watch_breaks(Machine& m)
{
    m.poke(0x50, 0, watching_break_handler);
    m.set_vector(0x1B, {0, 0x50});
}

std::string got(uint16_t key)
{
    char line[32];
    std::snprintf(line, sizeof line, "00 AX=%04X KEPT\r\n", key);
    return line;
}

TEST(BiosBreak, EmptiesTheBufferMarksItCallsInt1BhThenStoresItsWord)
{
    Scenario s;
    s.files = {machine::dos_file("KEYTEST.COM")};
    s.keys = {A, B};  // b is typed before the break: the BIOS drops it
    Machine m(s);
    watch_breaks(m);
    m.add_break({.before_key_request = 2, .bios = true, .typed_after = {C}});
    ASSERT_EQ(m.start("KEYTEST.COM", " 0 0 0"), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.console, got(A) + got(0x0000) + got(C));
    EXPECT_EQ(m.word(0x50, 0x34), 1) << "INT 1Bh once";
    EXPECT_EQ(m.byte(0x50, 0x30) & 0x80, 0x80) << "0040:0071h marked before INT 1Bh";
    EXPECT_EQ(m.word(0x50, 0x32) & 0x40, 0x40) << "the buffer empty during INT 1Bh: the word comes after it";
    EXPECT_EQ(o.breaks_to_bios, 0u);
}

// LOOP.COM: sti, an INT 16h shift-state request (the break comes just
// before it), then 4Ch: it ends without a console call, the break unseen.
const File busy_child{"C:\\LOOP.COM", {0xFB, 0xB4, 0x02, 0xCD, 0x16, 0xB8, 0x00, 0x4C, 0xCD, 0x21}};

// MPROBE runs the child; the parent's next console call meets the break:
// its own INT 23h (B0: it goes on) or the shell's, which ends it.
TEST(DosBreak, ABreakLeftWhenTheChildEndsReachesTheParentsNextConsoleCall)
{
    for (uint8_t dos_major : {2, 3}) {
        for (bool own_handler : {true, false}) {
            SCOPED_TRACE(testing::Message() << "DOS " << int(dos_major) << (own_handler ? ", B0" : ", the shell's"));
            Scenario s;
            s.files = {machine::dos_file("MPROBE.COM"), busy_child};
            s.dos_major = dos_major;
            s.breaks = {{.before_key_request = 1}};
            s.program = "MPROBE.COM";
            s.tail = std::string(" z1000") + (own_handler ? " B0" : "") + " ELOOP.COM";
            machine::Outcome o = machine::run(s);
            EXPECT_EQ(o.ending, Ending::terminated);
            EXPECT_EQ(o.breaks_to_bios, 1u);
            if (own_handler) {
                EXPECT_EQ(o.console, "z=0000\r\nB=0000\r\n^C\r\nE=0000\r\n");
                EXPECT_EQ(o.termination_type, 0);
            } else {
                EXPECT_EQ(o.console, "z=0000\r\n^C\r\n");
                EXPECT_EQ(o.termination_type, 1);
            }
        }
    }
}

// With the console on the keyboard, DOS meets the BIOS's 0000h word as
// Ctrl-C both in its check before a call (function 1 through the INT 16h
// vector) and in its read, and takes it out of the buffer.
TEST(DosBreak, TheConsoleTurnsTheBreakWordIntoCtrlC)
{
    Scenario s;
    s.files = {machine::dos_file("MPROBE.COM")};
    s.console_reads_keyboard = true;
    s.keys = {A};
    auto run = [&](const Break* at) {
        Machine m(s);
        watch_breaks(m);
        if (at) m.add_break(*at);
        m.start("MPROBE.COM", " B0 k b");
        machine::Outcome o = m.run();
        EXPECT_EQ(o.ending, Ending::terminated);
        return o;
    };
    const machine::Outcome plain = run(nullptr);
    ASSERT_EQ(plain.console.substr(0, 16), "B=0000\r\nk=0061\r\n");
    // the request that read a: DOS's check (function 1) just before it
    size_t read = 0;
    while (read < plain.key_requests.size() && plain.key_requests[read].ax_in != 0x0000) ++read;
    ASSERT_LT(read, plain.key_requests.size());
    ASSERT_EQ(plain.key_requests[read - 1].ax_in, 0x0100);
    for (size_t request : {read - 1, read}) {
        SCOPED_TRACE(request == read ? "the word meets the read" : "the word meets the check");
        const Break at{.before_key_request = unsigned(request + 1), .bios = true, .typed_after = {C}};
        const machine::Outcome o = run(&at);
        EXPECT_EQ(o.console, "B=0000\r\n^C\r\nk=0063\r\nb=0100\r\n");  // one INT 23h, then c
    }
}

// BREAK ON: DOS acts on the break at a call above 0Ch too (here 30h),
// which the shell's INT 23h ends; with BREAK OFF the program ends itself.
TEST(DosBreak, BreakOnChecksEveryCall)
{
    const File version_then_exit{"C:\\V.COM", {0xFB, 0xB4, 0x02, 0xCD, 0x16, 0xB4, 0x30, 0xCD, 0x21, 0xB8, 0x05,
                                               0x4C, 0xCD, 0x21}};
    for (bool on : {false, true}) {
        Scenario s;
        s.files = {version_then_exit};
        s.program = "V.COM";
        s.breaks = {{.before_key_request = 1}};
        s.break_on = on;
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated) << on;
        EXPECT_EQ(o.exit_code, on ? 0 : 5) << on;
        EXPECT_EQ(o.termination_type, on ? 1 : 0) << on;
        EXPECT_EQ(o.console, on ? "^C\r\n" : "") << on;
    }
}

// Standard input from a file: 4400h tells a file from the console, 4406h
// the file's end.
TEST(DosIoctl, StandardInputFromAFileReportsItsEnd)
{
    // mov ax,4400h; xor bx,bx; int 21h; mov ax,dx; then 4406h; exit with DL + AL
    const File probe{"C:\\IN.COM", {0xB8, 0x00, 0x44, 0x31, 0xDB, 0xCD, 0x21, 0x88, 0xD1, 0xB8, 0x06, 0x44,
                                    0xCD, 0x21, 0x00, 0xC8, 0xB4, 0x4C, 0xCD, 0x21}};
    struct Case {
        bool file;
        std::string input;
        uint8_t exit_code;  // DL of 4400h plus AL of 4406h
    } cases[] = {{true, "x", uint8_t(0x02 + 0xFF)}, {true, "", 0x02}, {false, "", 0xD3}, {false, "x", uint8_t(0xD3 + 0xFF)}};
    for (const Case& c : cases) {
        Scenario s;
        s.files = {probe};
        s.program = "IN.COM";
        s.input_is_file = c.file;
        s.input = c.input;
        const machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.exit_code, c.exit_code) << c.file << " " << c.input;
        EXPECT_TRUE(o.notes.empty());
    }
}

}  // namespace
