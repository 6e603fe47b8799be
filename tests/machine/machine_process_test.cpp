// Programs on the emulated DOS: the PSP and environment as DOS builds them,
// MZ loading, 4B00h and what DOS 2 leaves of the parent's stack, memory and
// handles given back at termination, staying resident, the INT 24h frame
// and a damaged memory chain.
#include <sstream>
#include <gtest/gtest.h>
#include "machine.hpp"
#include "tests/support/test_names.hpp"

namespace {

using machine::Block;
using machine::Ending;
using machine::File;
using machine::Machine;
using machine::Scenario;

File bytes_file(const std::string& path, std::vector<uint8_t> data) { return File{path, std::move(data)}; }

File text_file(const std::string& path, const std::string& text)
{
    return File{path, std::vector<uint8_t>(text.begin(), text.end())};
}

Scenario probe(std::vector<File> more = {})
{
    Scenario s;
    s.files = {machine::dos_file("MPROBE.COM")};
    s.files.insert(s.files.end(), more.begin(), more.end());
    return s;
}

// Shrinks itself, runs C:\MPROBE.COM through 4B00h and exits with 1 when
// the stack segment it finds afterwards is DOS's own (0070h), else 0.
const std::vector<uint8_t> exec_and_look_at_ss{
    0xB4, 0x4A, 0xBB, 0x00, 0x01, 0xCD, 0x21,  // resize own block to 100h paragraphs
    0x8C, 0xC8,                                // mov ax, cs
    0xA3, 0x2F, 0x01, 0xA3, 0x33, 0x01, 0xA3, 0x37, 0x01,  // segments of the block's pointers
    0xBA, 0x39, 0x01, 0xBB, 0x2B, 0x01,        // dx = name, bx = block
    0xB8, 0x00, 0x4B, 0xCD, 0x21,              // 4B00h
    0x8C, 0xD0, 0x3D, 0x70, 0x00,              // cmp ss, 0070h
    0xB8, 0x00, 0x4C, 0x75, 0x02, 0xB0, 0x01, 0xCD, 0x21,
    0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x6C, 0x00, 0x00, 0x00,  // at 12Bh
    'C', ':', '\\', 'M', 'P', 'R', 'O', 'B', 'E', '.', 'C', 'O', 'M', 0};

TEST(Exec, Dos2LeavesTheParentOnDossOwnStackDos3KeepsIt)
{
    for (uint8_t major : {2, 3}) {
        Scenario s = probe({bytes_file("C:\\EXEC.COM", exec_and_look_at_ss)});
        s.program = "EXEC.COM";
        s.dos_major = major;
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << o.crash_reason;
        EXPECT_EQ(o.exit_code, major == 2 ? 1 : 0) << "DOS " << int(major);
    }
}

TEST(Exec, TheEnvironmentBlockTheParentNamesIsCopied)
{
    std::vector<uint8_t> image = exec_and_look_at_ss;
    image[0x2B] = 0x50;  // the parameter block's environment: segment 0050h
    Machine m(probe({bytes_file("C:\\EXEC.COM", image)}));
    const std::string env("ABC=1\0\0", 7);
    m.poke(0x50, 0, std::vector<uint8_t>(env.begin(), env.end()));
    ASSERT_EQ(m.start("EXEC.COM", " N T"), 0);  // the child gets the parent's own tail
    machine::Outcome o = m.run();
    EXPECT_EQ(o.console, "N=ABC=1\r\nT=[ N T]\r\n");
    EXPECT_EQ(o.exit_code, 0);
}

// The request is logged as the parent made it, name and tail bytes, also
// when a fault refuses it.
TEST(Exec, RequestsThatNameAFileAreLoggedAsMade)
{
    const machine::NamedRequest exec{0x4B00, "C:\\MPROBE.COM", {4, ' ', 'N', ' ', 'T', '\r'}};
    for (bool refused : {false, true}) {
        Scenario s = probe({bytes_file("C:\\EXEC.COM", exec_and_look_at_ss)});
        s.program = "EXEC.COM";
        s.tail = " N T";
        if (refused) s.faults = {{.call = 0x4B00, .code = 2}};
        machine::Outcome o = machine::run(s);
        EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << o.crash_reason;
        EXPECT_EQ(o.named_requests, std::vector<machine::NamedRequest>{exec}) << "refused " << refused;
    }
}

// An MZ image: one relocation (the data segment), SS:SP from the header;
// prints "EXE ok" and exits with SS - CS (3).
std::vector<uint8_t> small_exe(uint16_t minalloc = 0x10)
{
    std::vector<uint8_t> exe{'M', 'Z', 0x47, 0, 1, 0, 1, 0, 2, 0, uint8_t(minalloc), uint8_t(minalloc >> 8),
                             0xFF, 0xFF, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x1C, 0, 0, 0, 1, 0, 0, 0};
    std::vector<uint8_t> code{0xB8, 0x02, 0x00, 0x8E, 0xD8, 0xBA, 0x00, 0x00, 0xB4, 0x09, 0xCD, 0x21,
                              0x8C, 0xD0, 0x8C, 0xCB, 0x29, 0xD8, 0xB4, 0x4C, 0xCD, 0x21};
    code.resize(0x20, 0);
    for (char c : std::string("EXE ok$")) code.push_back(uint8_t(c));
    exe.insert(exe.end(), code.begin(), code.end());
    return exe;
}

TEST(Exe, LoadsWithRelocationsAndTheHeadersStack)
{
    Scenario s = probe({bytes_file("C:\\T.EXE", small_exe())});
    s.program = "T.EXE";
    machine::Outcome o = machine::run(s);
    EXPECT_EQ(o.console, "EXE ok");
    EXPECT_EQ(o.exit_code, 3);

    s.program = "MPROBE.COM";
    s.tail = " z100 EC:\\T.EXE";
    o = machine::run(s);
    EXPECT_EQ(o.console, "z=0000\r\nEXE okE=0000\r\n");
}

TEST(Exe, TooLittleMemoryForItsMinimumIsCode8)
{
    Scenario s = probe({bytes_file("C:\\BIG.EXE", small_exe(0xF000))});
    s.program = "MPROBE.COM";
    s.tail = " z100 EC:\\BIG.EXE";
    EXPECT_EQ(machine::run(s).console, "z=0000\r\nE!8\r\n");
}

struct EndRow {
    const char* what;
    std::vector<uint8_t> code;
    uint8_t exit_code;
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.what; }

class Termination : public testing::TestWithParam<EndRow> {};

TEST_P(Termination, TerminatesAndPutsBackTheVectors)
{
    Machine m(probe({bytes_file("C:\\END.COM", GetParam().code)}));
    machine::FarPtr rom23 = m.vector(0x23);
    ASSERT_EQ(m.start("END.COM", ""), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::terminated) << name(o.ending) << o.crash_reason;
    EXPECT_EQ(o.exit_code, GetParam().exit_code);
    EXPECT_EQ(m.vector(0x23), rom23);
    EXPECT_EQ(o.vectors.at(0x23), rom23);
    EXPECT_EQ(o.memory, m.memory_chain());
}

INSTANTIATE_TEST_SUITE_P(Rows, Termination,
    testing::Values(EndRow{"INT 20h", {0xCD, 0x20}, 0},
                    EndRow{"a RET from the top of the stack reaches INT 20h", {0xC3}, 0},
                    EndRow{"function 00h", {0xB4, 0x00, 0xCD, 0x21}, 0},
                    // 25h points 23h at DS:1234h, 35h reads it back; the exit code is BL.
                    EndRow{"25h sets a vector, 35h reads it, DOS puts it back at the end",
                           {0xB8, 0x23, 0x25, 0xBA, 0x34, 0x12, 0xCD, 0x21, 0xB8, 0x23, 0x35, 0xCD, 0x21,
                            0x88, 0xD8, 0xB4, 0x4C, 0xCD, 0x21}, 0x34}),
    [](const auto& info) { return test_support::row_name(info.param.what); });

TEST(Psp, IsBuiltAsDosBuildsIt)
{
    Machine m(probe());
    ASSERT_EQ(m.start("MPROBE.COM", " A:FOO.TXT b"), 0);
    uint16_t psp = m.last_program_psp();
    EXPECT_EQ(m.word(psp, 0), 0x20CD);
    std::vector<Block> chain = m.memory_chain();
    ASSERT_EQ(chain.size(), 2u);  // environment, then the program with all the rest
    EXPECT_EQ(chain[1].segment, psp);
    EXPECT_EQ(chain[1].owner, psp);
    EXPECT_EQ(m.word(psp, 2), chain[1].segment + chain[1].paragraphs);  // end of its memory
    uint16_t env = m.word(psp, 0x2C);
    EXPECT_EQ(env, chain[0].segment);
    EXPECT_EQ(chain[0].owner, psp);
    std::vector<uint8_t> e = m.bytes(env, 0, 64);
    std::string strings(e.begin(), e.end());
    const char want[] = "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0\x01\0C:\\MPROBE.COM";  // and its zero
    EXPECT_EQ(strings.substr(0, sizeof want), std::string(want, sizeof want));
    for (int v = 0; v < 3; ++v) {  // 22h, 23h and 24h as they were at the start
        machine::FarPtr saved{m.word(psp, uint16_t(0x0A + 4 * v)), m.word(psp, uint16_t(0x0C + 4 * v))};
        EXPECT_EQ(saved, m.vector(uint8_t(0x22 + v)));
    }
    std::vector<uint8_t> tail = m.bytes(psp, 0x80, 14);
    EXPECT_EQ(std::string(tail.begin(), tail.end()), "\x0C A:FOO.TXT b\r");
    std::vector<uint8_t> fcb1 = m.bytes(psp, 0x5C, 12), fcb2 = m.bytes(psp, 0x6C, 12);
    EXPECT_EQ(std::string(fcb1.begin(), fcb1.end()), "\x01" "FOO     TXT");
    EXPECT_EQ(std::string(fcb2.begin(), fcb2.end()), std::string(1, '\0') + "B          ");
    EXPECT_EQ(m.word(psp, 0xFFFE), 0);  // a RET from the top reaches INT 20h
}

TEST(Memory, AChildsBlocksAreGivenBackWhenItEnds)
{
    Machine m(probe());
    std::vector<Block> before = m.memory_chain();
    ASSERT_EQ(m.start("MPROBE.COM", " z100 EC:\\MPROBE.COM z100 a10 k"), 0);
    machine::Outcome o = m.run();
    ASSERT_EQ(o.ending, Ending::waiting_for_key);
    uint16_t child = m.current_psp();
    EXPECT_NE(child, m.last_program_psp());
    int owned = 0;
    for (const Block& b : m.memory_chain()) owned += b.owner == child;
    EXPECT_EQ(owned, 3);  // environment, program, the allocated block
    m.add_input("x");
    o = m.run();
    EXPECT_EQ(o.console, "k=0078\r\nE=0000\r\n");
    // All free again (DOS joins free neighbours only at the next allocation).
    unsigned paragraphs = 0;
    for (const Block& b : m.memory_chain()) {
        EXPECT_EQ(b.owner, 0) << b.segment;
        paragraphs += b.paragraphs + 1u;
    }
    EXPECT_EQ(paragraphs, before[0].paragraphs + 1u);
}

TEST(Memory, ADamagedChainIsCode7)
{
    Machine m(probe());
    ASSERT_EQ(m.start("MPROBE.COM", " k z100 a10"), 0);
    ASSERT_EQ(m.run().ending, Ending::waiting_for_key);
    m.poke(uint16_t(m.last_program_psp() - 1), 0, {'X'});
    m.add_input("x");
    EXPECT_EQ(m.run().console, "k=0078\r\nz!7\r\na!7\r\n");
}

TEST(Resident, KeepsTheAskedParagraphsAndDosPutsBackItsVectors)
{
    Scenario s = probe({machine::dos_file("KEYTEST.COM")});
    s.keys = {0x1E61};
    Machine m(s);
    machine::FarPtr rom23 = m.vector(0x23), rom24 = m.vector(0x24);
    ASSERT_EQ(m.start("MPROBE.COM", " B0 Y1 t20"), 0);
    uint16_t psp = m.last_program_psp();
    machine::Outcome o = m.run();
    EXPECT_EQ(o.ending, Ending::stayed_resident);
    EXPECT_EQ(o.resident_paragraphs, 0x20);
    EXPECT_EQ(m.vector(0x23), rom23);
    EXPECT_EQ(m.vector(0x24), rom24);
    std::vector<Block> chain = m.memory_chain();
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain[0].owner, psp);  // the environment stays too
    EXPECT_EQ(chain[1], (Block{psp, 0x20, psp}));
    EXPECT_EQ(chain[2].owner, 0);

    // The next program runs in the memory after it.
    ASSERT_EQ(m.start("KEYTEST.COM", " 0"), 0);
    EXPECT_GT(m.last_program_psp(), psp + 0x20);
    o = m.run();
    EXPECT_EQ(o.console, "00 AX=1E61 KEPT\r\n");
    EXPECT_EQ(m.memory_chain()[1], (Block{psp, 0x20, psp}));
}

TEST(Resident, AChildStayingResidentReturnsToItsParent)
{
    Machine m(probe());
    ASSERT_EQ(m.start("MPROBE.COM", " z100 EC:\\MPROBE.COM t20"), 0);
    machine::Outcome o = m.run();
    EXPECT_EQ(o.console, "z=0000\r\nE=0000\r\n");
    EXPECT_EQ(o.ending, Ending::terminated);
    int kept = 0;
    for (const Block& b : m.memory_chain()) kept += b.paragraphs == 0x20 && b.owner != 0;
    EXPECT_EQ(kept, 1);
}

TEST(Handles, AreClosedWhenAProgramEnds)
{
    Scenario s = probe({text_file("C:\\X", "x")});
    s.open_file_limit = 1;
    Machine m(s);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(m.start("MPROBE.COM", " oC:\\X"), 0);
        EXPECT_EQ(m.run().console, "o=0005\r\n") << "run " << run;
    }
}

TEST(CriticalError, HandlerSeesDossFrame)
{
    Scenario s = probe({text_file("C:\\X", "x")});
    s.faults = {{0x3D, 1, machine::FaultKind::critical_error, 2}};
    Machine m(s);
    ASSERT_EQ(m.start("MPROBE.COM", " Y3 oC:\\X y"), 0);
    machine::Outcome o = m.run();
    size_t at = o.console.find("y=");
    ASSERT_NE(at, std::string::npos) << o.console;
    std::istringstream words(o.console.substr(at + 2));
    std::vector<uint16_t> w;
    for (std::string word; w.size() < 15 && words >> word;) w.push_back(uint16_t(std::stoul(word, nullptr, 16)));
    ASSERT_EQ(w.size(), 15u);
    uint16_t psp = m.last_program_psp();
    EXPECT_EQ(w[1], Machine::rom_segment);  // the handler returns into DOS
    EXPECT_EQ(w[3], 0x3D00);                // AX of the request, then BX CX DX SI DI BP DS ES
    EXPECT_EQ(w[10], psp);
    EXPECT_EQ(w[11], psp);
    EXPECT_EQ(w[13], psp);                  // the request's CS:IP and flags
    EXPECT_GT(w[12], 0x100);
    EXPECT_EQ(w[14] & 0x0200, 0x0200);
    EXPECT_NE(o.console.find("o!83"), std::string::npos);
}

}  // namespace
