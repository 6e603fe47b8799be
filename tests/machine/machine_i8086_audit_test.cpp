// The 8086 audit proves itself on tiny images: it watches MACRO.COM,
// COMPILER.COM, RECORD.COM and KEYQUILL.EXE wherever they run, resident
// copies included, and nothing else; and it prints how much of the
// shipped images' runs it decoded.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <cstdio>
#include "installer_expect.hpp"
#include "machine.hpp"
#include "tests/support/data_file_bytes.hpp"

namespace {

using machine::Ending;
using machine::File;
using machine::Scenario;

// push eax; pop ax; pop ax; mov ax, 4C00h; int 21h
const std::vector<uint8_t> with_386{0x66, 0x50, 0x58, 0x58, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
// push ax; pop ax; mov ax, 4C00h; int 21h
const std::vector<uint8_t> plain_8086{0x50, 0x58, 0xB8, 0x00, 0x4C, 0xCD, 0x21};

Scenario tiny(const char* name, const std::vector<uint8_t>& code)
{
    Scenario s;
    s.program = name;
    s.files = {File{std::string("C:\\") + name, code}};
    return s;
}

// Each audited .COM names itself, the offset as its map counts and the
// bytes of the newer instruction; the run goes on to its end, counted.
TEST(Audit8086, NewerInstructionInAnAuditedComFailsTheTest)
{
    const struct {
        const char* image;
        const char* report;
    } rows[] = {
        {"MACRO.COM", "8086 audit: MACRO.COM runs an instruction beyond the 8086 at offset 100h: 66 50 "
                      "(66h operand-size prefix)"},
        {"COMPILER.COM", "8086 audit: COMPILER.COM runs an instruction beyond the 8086 at offset 100h: 66 50"},
        {"RECORD.COM", "8086 audit: RECORD.COM runs an instruction beyond the 8086 at offset 100h: 66 50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.image);
        machine::Outcome o;
        EXPECT_NONFATAL_FAILURE(o = machine::run(tiny(row.image, with_386)), row.report);
        EXPECT_EQ(o.ending, Ending::terminated);
        EXPECT_EQ(o.audited_instructions, 5u);
    }
}

// An .EXE of one code segment (under 224 bytes: one page), entered at its offset 0.
std::vector<uint8_t> tiny_exe(const std::vector<uint8_t>& code)
{
    std::vector<uint8_t> exe{'M', 'Z', uint8_t(32 + code.size()), 0, 1, 0, 0, 0,
                             2, 0, 0x10, 0, 0xFF, 0xFF, 0, 0,   // header 2 paragraphs, 10h more for the stack
                             0x00, 0x01, 0, 0, 0, 0, 0, 0,      // SS:SP 0:100h, CS:IP 0:0
                             0x1C, 0, 0, 0, 0, 0, 0, 0};
    exe.insert(exe.end(), code.begin(), code.end());
    return exe;
}

TEST(Audit8086, NewerInstructionInTheInstallerFailsTheTest)
{
    machine::Outcome o;
    EXPECT_NONFATAL_FAILURE(o = machine::run(tiny("KEYQUILL.EXE", tiny_exe(with_386))),
                            "8086 audit: KEYQUILL.EXE's installer segment runs an instruction beyond the 8086 at "
                            "offset 0h: 66 50");
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.audited_instructions, 5u);
}

TEST(Audit8086, EightySixCodePassesAndIsCounted)
{
    machine::Outcome o = machine::run(tiny("MACRO.COM", plain_8086));
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.audited_instructions, 4u);
}

TEST(Audit8086, OtherImagesAreNotAudited)
{
    machine::Outcome o = machine::run(tiny("OTHER.COM", with_386));
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.audited_instructions, 0u);
}

// A resident MACRO.COM stays audited when another program calls into it;
// the memory it gave back is not: the next program loads there unaudited.
TEST(Audit8086, ResidentCopyStaysAudited)
{
    const std::vector<uint8_t> resident{
        0x31, 0xC0,                                // xor ax, ax
        0x8E, 0xC0,                                // mov es, ax
        0x26, 0xC7, 0x06, 0x80, 0x01, 0x20, 0x01,  // mov word es:[180h], 120h: INT 60h's offset
        0x26, 0x8C, 0x0E, 0x82, 0x01,              // mov es:[182h], cs
        0xBA, 0x13, 0x00,                          // mov dx, 13h: keep the PSP and the handler
        0xB8, 0x00, 0x31,                          // mov ax, 3100h
        0xCD, 0x21,                                // int 21h
        0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90,
        0x66, 0x50, 0x58, 0x58, 0xCF,              // 120h: push eax; pop ax; pop ax; iret
    };
    Scenario s;
    s.files = {File{"C:\\MACRO.COM", resident}, File{"C:\\CALLER.COM", {0xCD, 0x60, 0xB8, 0x00, 0x4C, 0xCD, 0x21}},
               File{"C:\\OTHER.COM", with_386}};
    machine::Machine m(s);
    ASSERT_EQ(m.start("MACRO.COM", ""), 0);
    machine::Outcome o = m.run();
    ASSERT_EQ(o.ending, Ending::stayed_resident);
    EXPECT_EQ(o.audited_instructions, 7u);

    ASSERT_EQ(m.start("CALLER.COM", ""), 0);
    EXPECT_NONFATAL_FAILURE(o = m.run(), "MACRO.COM runs an instruction beyond the 8086 at offset 120h: 66 50");
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_EQ(o.audited_instructions, 4u);

    ASSERT_EQ(m.start("OTHER.COM", ""), 0);
    o = m.run();
    EXPECT_EQ(o.audited_instructions, 0u);
}

// How much of the shipped images' usual runs the audit decodes.
TEST(Audit8086, FiguresOfTheShippedImages)
{
    Scenario player;
    player.program = "MACRO.COM";
    player.tail = " F1 KEYTEST.COM";
    player.files = {machine::dos_file("MACRO.COM"), machine::dos_file("KEYTEST.COM"),
                    File{"C:\\F1.KEY", test_support::data_file(0, 0xFFFF, {{0x3B00, 0x2064, 0x1C0D}})}};
    machine::Outcome o = machine::run(player);
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_GT(o.audited_instructions, 0u);
    std::printf("8086 audit: MACRO.COM %llu instructions audited running KEYTEST.COM in execution mode\n",
                static_cast<unsigned long long>(o.audited_instructions));

    const std::string six_lines = "{BREAK}={OFF}\r\n{MACROTOGGLE}={CTRLF10}\r\n{KEY}={ALT D} lists the directory\r\n"
                                  "{START}\r\ndir /w{ENTER}\r\n{STOP}\r\n";
    Scenario compiler;
    compiler.program = "COMPILER.COM";
    compiler.tail = " SIX SIX";
    compiler.files = {machine::dos_file("COMPILER.COM"), File{"C:\\SIX.SRC", {six_lines.begin(), six_lines.end()}}};
    o = machine::run(compiler);
    EXPECT_EQ(o.exit_code, 0) << o.console;
    EXPECT_GT(o.audited_instructions, 0u);
    std::printf("8086 audit: COMPILER.COM %llu instructions audited compiling a six-line source\n",
                static_cast<unsigned long long>(o.audited_instructions));

    // RECORD.COM learning a macro of three keys in KEYTEST.COM, then writing it
    Scenario recorder;
    recorder.program = "RECORD.COM";
    recorder.tail = " F KEYTEST.COM 0 0 0 0";
    recorder.files = {machine::dos_file("RECORD.COM"), machine::dos_file("KEYTEST.COM")};
    recorder.keys = {0x8300, 0x3F00, 0x2064, 0x1769, 0x1372, 0x8300, 0x1C0D};
    o = machine::run(recorder);
    EXPECT_EQ(o.exit_code, 0) << o.console;
    EXPECT_GT(o.audited_instructions, 0u);
    std::printf("8086 audit: RECORD.COM %llu instructions audited recording three keys in KEYTEST.COM "
                "(the beeps' pauses among them: no timer ticks here)\n",
                static_cast<unsigned long long>(o.audited_instructions));

    o = machine::run(installer_expect::installer_scenario("\r\r"));
    EXPECT_EQ(o.ending, Ending::terminated);
    EXPECT_GT(o.audited_instructions, 0u);
    std::printf("8086 audit: KEYQUILL.EXE %llu instructions audited in its installer segment, one install\n",
                static_cast<unsigned long long>(o.audited_instructions));
}

}  // namespace
