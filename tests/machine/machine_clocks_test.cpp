// The 8088 clocks the emulated PC adds up, on a tiny program whose count
// is worked out by hand from the clock table: the parts a run decides (REP
// repetitions from CX, a shift by CL, jumps taken or not) as well as the
// fixed ones, over an audited image and over a counted range alike.
#include <gtest/gtest.h>
#include "machine.hpp"

namespace {

using machine::Ending;

// Each line: the instruction, its 8088 clocks in this run.
const std::vector<uint8_t> program{
    0xB9, 0x03, 0x00,  // mov cx, 3              4
    0xBF, 0x00, 0x02,  // mov di, 200h           4
    0xF3, 0xAA,        // rep stosb              9 + 3 x 10
    0xB1, 0x05,        // mov cl, 5              4
    0xD3, 0xE0,        // shl ax, cl             8 + 5 x 4
    0x31, 0xC9,        // xor cx, cx             3
    0xE3, 0x01,        // jcxz +1: taken         18
    0x90,              // (passed over)
    0x41,              // inc cx                 2
    0xE3, 0x01,        // jcxz +1: not taken     6
    0x90,              // nop                    3
    0xB9, 0x02, 0x00,  // mov cx, 2              4
    0xE2, 0xFE,        // loop $: taken, then not  17 + 5
    0xF3, 0xAA,        // rep stosb with CX 0    9
    0xBE, 0x00, 0x01,  // mov si, 100h           4
    0xB9, 0x05, 0x00,  // mov cx, 5              4
    0xF3, 0xA6,        // repe cmpsb: the first bytes differ   9 + 22
    0xB8, 0x00, 0x4C,  // mov ax, 4C00h          4
    0xCD, 0x21,        // int 21h                51 + 5 words x 4
};
constexpr uint64_t program_clocks = 4 + 4 + (9 + 3 * 10) + 4 + (8 + 5 * 4) + 3 + 18 + 2 + 6 + 3 + 4 + (17 + 5) + 9 + 4 +
                                    4 + (9 + 22) + 4 + (51 + 5 * 4);
// The engine stops at a REP string instruction once per repetition and once
// more as CX reaches 0: 4 for the first STOSB, 1 for the second; LOOP twice.
constexpr uint64_t program_instructions = 22;

machine::Scenario with_program(const char* name)
{
    machine::Scenario s;
    s.files = {machine::File{std::string("C:\\") + name, program}};
    return s;
}

TEST(Clocks8088, AuditedImageAddsUpItsInstructions)
{
    machine::Scenario s = with_program("MACRO.COM");
    s.program = "MACRO.COM";
    const machine::Outcome o = machine::run(s);
    ASSERT_EQ(o.ending, Ending::terminated) << o.crash_reason;
    EXPECT_EQ(o.audited_instructions, program_instructions);
    EXPECT_EQ(o.audited_clocks, program_clocks);
}

TEST(Clocks8088, CountedRangeAddsUpItsInstructions)
{
    machine::Machine m(with_program("OTHER.COM"));
    ASSERT_EQ(m.start("OTHER.COM", ""), 0);
    const uint32_t image = m.last_program_psp() * 16u + 0x100;
    m.count_range(image, image + uint32_t(program.size()));
    const machine::Outcome o = m.run();
    ASSERT_EQ(o.ending, Ending::terminated) << o.crash_reason;
    EXPECT_EQ(o.audited_clocks, 0u) << "not an audited image";
    EXPECT_EQ(m.range_count(), program_instructions);
    EXPECT_EQ(m.range_clocks(), program_clocks);
}

// A range of one jump: a taken jump's clocks go to the range although the
// instruction it reaches lies outside.
TEST(Clocks8088, AJumpLeavingTheRangeStaysInIt)
{
    struct Row {
        uint16_t offset;
        uint64_t instructions, clocks;
    } rows[] = {
        {14, 1, 18},      // jcxz, taken past the range's end
        {24, 2, 17 + 5},  // loop $: taken within the range, then not
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        machine::Machine m(with_program("OTHER.COM"));
        ASSERT_EQ(m.start("OTHER.COM", ""), 0);
        const uint32_t jump = m.last_program_psp() * 16u + 0x100 + row.offset;
        m.count_range(jump, jump + 2);
        ASSERT_EQ(m.run().ending, Ending::terminated);
        EXPECT_EQ(m.range_count(), row.instructions);
        EXPECT_EQ(m.range_clocks(), row.clocks);
    }
}

}  // namespace
