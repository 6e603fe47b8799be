// KEYTEST.COM on the emulated PC without a player must answer exactly as on
// DOSBox: the expectations are read from the DOSBox test's own table.
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "machine.hpp"

namespace {

struct Expectations {
    std::string tail;
    // One for each console line, in printing order; a line is compared only as far as its prefix
    // reaches.
    std::vector<std::string> prefixes;
};

// keytest_expect.py: ROUNDTRIP_TAIL and the strings of EXPECTED_PREFIXES.
Expectations read_expectations()
{
    std::ifstream in(std::string(KEYQUILL_SOURCE_DIR) + "/tests/dosbox/keytest_expect.py");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Returns the text between the next two quotes and moves at past the closing one, so repeated
    // calls walk through the strings: from 0 in "ab", "c" it gives ab and leaves at on 4.
    auto quoted = [&](size_t& at) {
        size_t open = s.find('"', at), close = s.find('"', open + 1);
        at = close + 1;
        return s.substr(open + 1, close - open - 1);
    };
    Expectations e;
    size_t at = s.find("ROUNDTRIP_TAIL = ");
    e.tail = quoted(at);
    at = s.find("EXPECTED_PREFIXES = [");
    // The first ] ends the list, so a ] inside a string would cut it short.
    size_t end = s.find(']', at);
    while (s.find('"', at) < end) e.prefixes.push_back(quoted(at));
    return e;
}

std::vector<std::string> lines_of(const std::string& console)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = console.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(console.substr(at, end - at));
    // Text after the last CR LF counts as a line, but a final CR LF adds no empty one.
    if (at < console.size()) lines.push_back(console.substr(at));
    return lines;
}

TEST(Keytest, RoundTripsKeysAsOnDosbox)
{
    Expectations e = read_expectations();
    // An unreadable file gives empty text and so an empty tail, which stops the test here.
    ASSERT_FALSE(e.tail.empty());
    ASSERT_EQ(e.prefixes.size(), 10u);
    machine::Outcome o = machine::run({.program = "KEYTEST.COM", .tail = e.tail,
                                       .files = {machine::dos_file("KEYTEST.COM")}});
    ASSERT_EQ(o.ending, machine::Ending::terminated) << name(o.ending) << " " << o.crash_reason;
    EXPECT_EQ(o.exit_code, 0);
    std::vector<std::string> lines = lines_of(o.console);
    // Must hold before the loop, which indexes both lists with i.
    ASSERT_EQ(lines.size(), e.prefixes.size()) << o.console;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].substr(0, e.prefixes[i].size()), e.prefixes[i]);
        EXPECT_TRUE(lines[i].ends_with(" KEPT"));
        // In a line like "00 AX=1E61 KEPT", AH stands at positions 6 and 7, AL at 8 and 9 (61).
        if (lines[i].starts_with("05")) {
            EXPECT_EQ(lines[i].substr(8, 2), "00");  // AL = 0: stored
        }
    }
}

}  // namespace
