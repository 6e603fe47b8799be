// The DOS 2 path rule behind "same file?": "." and ".." parts resolved in
// place, repeated "\" taken as one, never above the root.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "absolute_name.hpp"
#include "tests/support/test_names.hpp"

namespace {

struct PartsCase {
    const char* path;
    const char* resolved;
};

class ResolveParts : public testing::TestWithParam<PartsCase> {};

TEST_P(ResolveParts, Row)
{
    char path[200];
    std::strcpy(path, GetParam().path);
    sys::resolve_parts(path);
    EXPECT_STREQ(path, GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResolveParts, testing::Values(
    PartsCase{"\\DP.SRC", "\\DP.SRC"},
    PartsCase{"\\.\\DP.SRC", "\\DP.SRC"},
    PartsCase{"\\SUB\\..\\DP.SRC", "\\DP.SRC"},
    PartsCase{"\\SUB\\\\DP.SRC", "\\SUB\\DP.SRC"},
    PartsCase{"\\A\\B\\..\\..\\C\\.\\D", "\\C\\D"},
    PartsCase{"\\..\\DP.SRC", "\\DP.SRC"},
    PartsCase{"\\SUB\\..", "\\"},
    PartsCase{"\\", "\\"},
    PartsCase{"\\...\\.X\\..Y", "\\...\\.X\\..Y"},  // only "." and ".." themselves are special
    PartsCase{"\\SUB\\DEEP\\..\\Dp.Src", "\\SUB\\Dp.Src"}),
    [](const auto& info) { return test_support::text_name(info.param.path); });

}  // namespace
