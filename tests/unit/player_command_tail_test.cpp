// Command tail rewriting: each row is a command tail as DOS leaves it and
// what start-up must find there afterwards.
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include "player/model/command_tail.hpp"
#include "tests/support/test_names.hpp"

namespace {

struct Parsed {
    bool ok = false;
    std::string data, program, child;  // child: the child tail's text, its CR checked
    bool resident = false;
    bool enhanced = false;
};

// The whole line as start-up takes it; the area's guard bytes show any
// write beyond it.
Parsed parse(const std::string& text)
{
    uint8_t area[command_tail::area_size + 8];
    memset(area, 0xEE, sizeof area);
    area[0] = uint8_t(text.size());
    memcpy(area + 1, text.data(), text.size());
    area[1 + text.size()] = '\r';
    const command_tail::Line line = command_tail::split_line(area);
    Parsed p;
    p.enhanced = line.enhanced;
    if (!line.accepted) return p;
    p.ok = true;
    p.data = reinterpret_cast<const char*>(area + command_tail::data_name);
    p.resident = line.resident;
    const uint8_t child = line.child_tail;
    p.program = reinterpret_cast<const char*>(area + line.program);
    const uint8_t length = area[child];
    p.child.assign(reinterpret_cast<const char*>(area + child + 1), length);
    EXPECT_LT(child + 1 + length, int(command_tail::area_size)) << text;
    EXPECT_EQ(area[child + 1 + length], '\r') << text;
    for (size_t i = command_tail::area_size; i < sizeof area; ++i)
        EXPECT_EQ(area[i], 0xEE) << "written beyond the tail area: " << text;
    return p;
}

struct Row {
    std::string tail;
    bool ok = false;
    std::string data{}, program{}, child{};
    bool resident = false;
    bool enhanced = false;
};

class CommandTail : public testing::TestWithParam<Row> {};

TEST_P(CommandTail, Rewrites)
{
    const Row& row = GetParam();
    const Parsed p = parse(row.tail);
    ASSERT_EQ(p.ok, row.ok) << '"' << row.tail << '"';
    if (!row.ok) return;
    EXPECT_EQ(p.data, row.data) << row.tail;
    EXPECT_EQ(p.program, row.program) << row.tail;
    EXPECT_EQ(p.child, row.child) << row.tail;
    EXPECT_EQ(p.resident, row.resident) << row.tail;
    EXPECT_EQ(p.enhanced, row.enhanced) << row.tail;
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandTail, testing::Values(
    Row{"", false},
    Row{" ", false},
    Row{" FILE", false},
    Row{" FILE   ", false},
    Row{" FILE ", false},
    Row{" FILE\tPROG", false},
    Row{"   FILE    PROG.COM   A  B ", true, "FILE.KEY", "PROG.COM", "   A  B ", false},
    Row{" FILE PROG.COM", true, "FILE.KEY", "PROG.COM", "", false},
    Row{" FILE.X PROG", true, "FILE.X", "PROG", "", false},
    Row{" A.B\\FILE PROG", true, "A.B\\FILE", "PROG", "", false},
    Row{" FILE /dos", true, "FILE.KEY", "/dos", "", true},
    Row{" FILE /D anything", true, "FILE.KEY", "/D", " anything", true},
    Row{" FILE /x", true, "FILE.KEY", "/x", "", false},
    Row{" /D FILE", true, "/D.KEY", "FILE", "", false},
    Row{"XFILE PROG", true, "FILE.KEY", "PROG", "", false},
    Row{" FILE PROG.COM\targ", true, "FILE.KEY", "PROG.COM\targ", "", false},
    // the enhanced-keyboard switch
    Row{" MYKEYS /E", false},
    Row{" MYKEYS /E    ", false},
    Row{" MYKEYS /E /D", true, "MYKEYS.KEY", "/D", "", true, true},
    Row{" MYKEYS /e WP.EXE LETTER.TXT", true, "MYKEYS.KEY", "WP.EXE", " LETTER.TXT", false, true},
    Row{" MYKEYS /E    WP.EXE  A", true, "MYKEYS.KEY", "WP.EXE", "  A", false, true},
    Row{" MYKEYS /EXTRA /dos", true, "MYKEYS.KEY", "/dos", "", true, true},
    Row{" MYKEYS WP.EXE /E", true, "MYKEYS.KEY", "WP.EXE", " /E", false, false},
    Row{" MYKEYS /D /E", true, "MYKEYS.KEY", "/D", " /E", true, false},
    Row{" MYKEYS /E\tWP.EXE", false},  // a TAB belongs to the switch's word
    Row{" MYKEYS /Ex", false}),
    [](const auto& info) { return test_support::text_name(info.param.tail); });

TEST(CommandTail, LongestTailGrowsSixBytesAndKeepsTheChildTail)
{
    // 126 characters, no "." in the data file name
    const std::string args = std::string(126 - 12, 'a') + "Z";
    const std::string tail = " DATA PROG " + args;
    ASSERT_EQ(tail.size(), 126u);
    const Parsed p = parse(tail);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.data, "DATA.KEY");
    EXPECT_EQ(p.program, "PROG");
    EXPECT_EQ(p.child, " " + args);
}

TEST(CommandTail, LengthBeyondTheAreaIsRefused)
{
    uint8_t area[command_tail::area_size] = {127};
    memset(area + 1, 'a', 127);
    area[2] = ' ';
    EXPECT_EQ(command_tail::rewrite(area), 0);
}

}  // namespace
