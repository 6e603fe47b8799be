// MACRO.COM's own stacks on the emulated PC: start-up, the unload sequence
// (also from Ctrl-C inside the program) and the messages stay inside the
// 100-byte stack area; the filter uses no memory of the player's but its
// resident state.
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "machine.hpp"
#include "image_map.hpp"
#include "player/resident/resident_layout.h"

namespace {

using machine::Ending;
using machine::Fault;
using machine::FaultKind;
using machine::File;
using machine::Machine;
using machine::Scenario;

uint16_t map_symbol(const std::string& symbol) { return ::map_symbol("MACRO.COM", symbol); }

constexpr uint16_t stack_bytes = 100;
constexpr uint16_t tail_area_end = 0x106;  // 80h + 128 + 6

const std::vector<uint8_t> f1_file{0x00, 0x00, 0x71, 0x00, 0x3B, 0x78, 0x2D, 0x79, 0x15, 0x00, 0x00};

struct Row {
    const char* what;
    std::string tail;
    std::string input{};
    std::vector<Fault> faults{};
};

class StartUpStack : public testing::TestWithParam<Row> {};

// Stack use is read from a fill pattern: the lowest byte no longer holding
// it is as deep as the stack went.
constexpr uint8_t fill = 0xA5;

uint16_t lowest_changed(const Machine& m, uint16_t psp, uint16_t from, uint16_t top)
{
    const std::vector<uint8_t> now = m.bytes(psp, from, size_t(top - from));
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != fill) return uint16_t(from + i);
    return top;
}

TEST_P(StartUpStack, StaysInItsArea)
{
    const Row& row = GetParam();
    Scenario s;
    s.files = {machine::dos_file("MACRO.COM"), machine::dos_file("KEYTEST.COM"), machine::dos_file("MPROBE.COM"),
               File{"C:\\F1.KEY", f1_file}};
    s.input = row.input;
    s.faults = row.faults;
    s.keys = {0x3B00, 0x1E61};
    Machine m(s);
    ASSERT_EQ(m.start("C:\\MACRO.COM", row.tail), 0);
    const uint16_t psp = m.last_program_psp();
    const uint16_t top = map_symbol("stack_top");
    // the area and 64 bytes below it (the end of the message texts)
    const uint16_t from = uint16_t(top - stack_bytes - 64);
    const std::vector<uint8_t> below = m.bytes(psp, from, 64);
    m.poke(psp, uint16_t(top - stack_bytes), std::vector<uint8_t>(stack_bytes, fill));
    machine::Outcome o = m.run();
    EXPECT_NE(o.ending, Ending::crashed) << o.crash_reason;
    EXPECT_EQ(m.bytes(psp, from, 64), below) << "the stack ran below its area";
    printf("%s: %u bytes of the start-up stack\n", row.what,
           unsigned(top - lowest_changed(m, psp, uint16_t(top - stack_bytes), top)));
}

INSTANTIATE_TEST_SUITE_P(Rows, StartUpStack, testing::Values(
    Row{"program run", " F1 KEYTEST.COM 0 1 0 0"},
    Row{"file error after the load", " F1 KEYTEST.COM", "", {{0x3E, 1, FaultKind::fail, 6}}},
    Row{"program not found", " F1 NOPROG.COM"},
    Row{"Ctrl-C in the program, release refused", " F1 MPROBE.COM k", "\x03", {{0x49, 1, FaultKind::fail, 9}}},
    Row{"resident", " F1 /D"}),
    [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

// The filter runs on its caller's stack alone: through a miss, a match at
// the last of many declarations, a check, the end of a macro and the
// toggle, nothing of the player's own image changes but the resident
// state's cells (the banner and the tail area above it included).
TEST(FilterStack, WritesNothingOfThePlayerButItsResidentState)
{
    std::vector<uint8_t> file = f1_file;
    // a miss through many declarations, then a match at the last: the deepest paths
    for (uint16_t k = 0; k < 20; ++k) file.insert(file.end() - 0, {0x00, uint8_t(0x54 + k), 0x61, 0x1E, 0, 0});
    Scenario s;
    s.files = {machine::dos_file("MACRO.COM"), File{"C:\\M.KEY", file}};
    Machine m(s);
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M /D"), 0);
    const uint16_t psp = m.last_program_psp();
    ASSERT_EQ(m.run().ending, Ending::stayed_resident);
    const uint16_t state = map_symbol("resident_state");
    const uint16_t state_end = uint16_t(state + RS_SIZE);
    const uint16_t kept_end = map_symbol("kept_part_end");
    const std::vector<uint8_t> below = m.bytes(psp, tail_area_end, size_t(state - tail_area_end));
    const std::vector<uint8_t> above = m.bytes(psp, state_end, size_t(kept_end - state_end));
    m.add_keys({0x3002, 0x6700, 0x7100, 0x3B00, 0x7100, 0x1E61});
    machine::Registers in;
    in.esp = 0xFFF0;
    in.ss = 0x8000;
    // a miss, a match at the 20th declaration, end of macro with toggle, toggle again
    for (uint16_t ax : {0x0000, 0x0000, 0x0100, 0x0000, 0x0000}) {
        in.eax = ax;
        m.interrupt(0x16, in);
        ASSERT_EQ(m.last_outcome().ending, Ending::terminated);
    }
    // The line the filter's private stack used to fill: it has none now, so
    // both figures are the bytes it wrote below its resident state.
    const std::vector<uint8_t> after = m.bytes(psp, tail_area_end, size_t(state - tail_area_end));
    unsigned written = 0;
    for (size_t i = 0; i < after.size(); ++i) written += after[i] != below[i];
    printf("filter core: %u bytes of its stack (room: %u)\n", written, written);
    EXPECT_EQ(after, below) << "below the resident state";
    EXPECT_EQ(m.bytes(psp, state_end, size_t(kept_end - state_end)), above) << "above the resident state";
}

}  // namespace
