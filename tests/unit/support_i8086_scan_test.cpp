// The static scan over a small map in ld's own layout: routines from its
// symbols and sections, findings named by routine and offset.
#include <gtest/gtest.h>
#include <sstream>
#include "tests/support/i8086_scan.hpp"

namespace {

// Laid out as ld -Map writes it: a discarded section first, a name too long
// for its line, an assignment, symbols, a data section between code.
const char* const map_text = R"(
Discarded input sections

 .text          0x00000000        0x4 gone.o

Linker script and memory map

                0x00000087                        LIMIT = 0x87
                0x00000100                        . = 0x100
                0x00000100                        code_start = .

.kept           0x00000100       0x10
 .text.start    0x00000100        0x6 start.o
                0x00000100                start
                0x00000103                second
 .rodata.text   0x00000106        0x4 start.o
                0x00000106                text
 .text.a_name_too_long_for_its_line
                0x0000010a        0x6 late.o
                0x0000010a                late
 *fill*         0x00000110        0x0

/DISCARD/
 *(.comment)
LOAD start.o
)";

// start: push ax; mov ax, 1234h (3 bytes) at second; ".." data; late: push eax
// (66 50), shl ax, 4 (C1 E0 04), nop.
const std::vector<uint8_t> image{0x50, 0x90, 0x90, 0xB8, 0x34, 0x12, 'a', 'b', 'c', 'd',
                                 0x66, 0x50, 0xC1, 0xE0, 0x04, 0x90};

bool code_by_name(const linker_map::InputSection& s) { return s.name.rfind(".text", 0) == 0; }

linker_map::Map fixture_map()
{
    std::istringstream in(map_text);
    return linker_map::read(in);
}

TEST(LinkerMap, SectionsAndSymbolsOfTheMemoryMapOnly)
{
    linker_map::Map m = fixture_map();
    ASSERT_EQ(m.sections.size(), 3u);
    EXPECT_EQ(m.sections[0].name, ".text.start");
    EXPECT_EQ(m.sections[0].object, "start.o");
    EXPECT_EQ(m.sections[2].name, ".text.a_name_too_long_for_its_line");
    EXPECT_EQ(m.sections[2].address, 0x10Au);
    EXPECT_EQ(m.sections[2].size, 6u);
    EXPECT_EQ(m.sections[2].object, "late.o");
    ASSERT_EQ(m.symbols.size(), 4u);  // the assignments are not symbols
    EXPECT_EQ(m.symbols[1].name, "second");
    EXPECT_EQ(m.symbols[1].address, 0x103u);
    ASSERT_NE(m.symbol("late"), nullptr);
    EXPECT_EQ(m.symbol("LIMIT"), nullptr);  // a value, not an address
    ASSERT_NE(m.symbol("code_start"), nullptr);
    EXPECT_EQ(m.symbol("code_start")->address, 0x100u);
}

TEST(I8086Scan, NamesRoutineAndOffsetOfNewerCode)
{
    i8086::ScanReport r = i8086::scan(image, 0x100, fixture_map(), code_by_name);
    EXPECT_EQ(r.instructions, 7u);  // the data section is not decoded
    ASSERT_EQ(r.beyond.size(), 2u);
    EXPECT_EQ(r.beyond[0].routine, "late");
    EXPECT_EQ(r.beyond[0].address, 0x10Au);
    EXPECT_EQ(r.beyond[0].bytes, (std::vector<uint8_t>{0x66, 0x50}));
    EXPECT_EQ(r.beyond[1].routine, "late");
    EXPECT_EQ(r.beyond[1].routine_offset, 2u);
    EXPECT_EQ(r.beyond[1].bytes, (std::vector<uint8_t>{0xC1, 0xE0, 0x04}));
    EXPECT_TRUE(r.misread.empty());
}

TEST(I8086Scan, StopsAtTheEndOfTheEightySixPart)
{
    i8086::ScanReport r = i8086::scan(image, 0x100, fixture_map(), code_by_name, {0, 0x10A});
    EXPECT_EQ(r.instructions, 4u);
    EXPECT_TRUE(r.beyond.empty());
}

TEST(I8086Scan, StartsInsideARoutine)
{
    i8086::ScanReport r = i8086::scan(image, 0x100, fixture_map(), code_by_name, {0x103, 0x10C});
    EXPECT_EQ(r.instructions, 2u);  // second's mov, late's push eax
    ASSERT_EQ(r.beyond.size(), 1u);
    EXPECT_EQ(r.beyond[0].routine, "late");
}

// An instruction that runs into the next symbol means the decode is out of
// step with the code (data inside a code section, or a wrong map).
TEST(I8086Scan, InstructionAcrossASymbolIsMisread)
{
    std::vector<uint8_t> shifted = image;
    shifted[2] = 0xB8;  // mov ax, imm16 at 102h swallows "second"
    i8086::ScanReport r = i8086::scan(shifted, 0x100, fixture_map(), code_by_name);
    ASSERT_EQ(r.misread.size(), 1u);
    EXPECT_EQ(r.misread[0].routine, "start");
    EXPECT_EQ(r.misread[0].routine_offset, 2u);
}

// Variables placed over code (a NOLOAD section the code's memory serves
// once the code has run) do not cut its routines.
TEST(I8086Scan, SymbolsOfASectionPlacedOverCodeAreNotItsRoutines)
{
    std::string text = map_text;
    const std::string over = "\n.over          0x00000100        0x4\n"
                             " .bss.over     0x00000100        0x4 state.o\n"
                             "                0x00000104                a_variable\n";  // inside second's mov
    text.insert(text.find("\n/DISCARD/"), over);
    std::istringstream in(text);
    const linker_map::Map m = linker_map::read(in);
    ASSERT_NE(m.symbol("a_variable"), nullptr);
    EXPECT_EQ(m.symbol("a_variable")->section, ".bss.over");
    i8086::ScanReport r = i8086::scan(image, 0x100, m, code_by_name);
    EXPECT_EQ(r.instructions, 7u);
    EXPECT_TRUE(r.misread.empty());
    EXPECT_EQ(r.beyond.size(), 2u);
}

TEST(I8086Scan, CodeBeyondTheImageIsMisread)
{
    std::vector<uint8_t> cut(image.begin(), image.begin() + 12);
    i8086::ScanReport r = i8086::scan(cut, 0x100, fixture_map(), code_by_name);
    ASSERT_EQ(r.misread.size(), 1u);
    EXPECT_EQ(r.misread[0].routine, "late");
}

}  // namespace
