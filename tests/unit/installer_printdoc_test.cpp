// PRINTDOC.BAT is carried byte for byte: seven lines, each ended by CR LF,
// the blanks at the ends of lines 2 and 4 included. A same-length edit (a
// printer device renamed, say) must not pass unseen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(PrintDocBatch, HoldsTheSevenLinesExactly)
{
    std::ifstream in(KEYQUILL_INSTALLER_PRINTDOC, std::ios::binary);
    ASSERT_TRUE(in) << KEYQUILL_INSTALLER_PRINTDOC;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string expected =
        "REM\r\n"
        "REM Please turn off your printer, \r\n"
        "REM advance paper to the beginning of\r\n"
        "REM the next page, then turn your \r\n"
        "REM printer back on. Then,\r\n"
        "PAUSE\r\n"
        "TYPE KEYQUILL.DOC >PRN:\r\n";
    EXPECT_EQ(expected.size(), 176u);
    EXPECT_EQ(bytes, expected);
}
