// The keys an existing source defines, as the recorder finds them while it
// copies the source: the names are read the way the compiler reads them.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "recorder/defined_keys.hpp"

namespace keyquill::recorder {
namespace {

std::vector<KeyWord> defined(const std::string& source)
{
    DefinedKeys d;
    start_defined_keys(d);
    for (char c : source) take_source_byte(d, uint8_t(c));
    return {d.keys, d.keys + d.count};
}

struct Row {
    const char* what;
    std::string source;
    std::vector<KeyWord> keys;
};

const Row rows[] = {
    {"keys and toggle", "{BREAK}={ON}\r\n{MACROTOGGLE}={ALTF10}\r\n{KEY}{F5} c\r\n{START}x{STOP}", {0x7100, 0x3F00}},
    {"names as the compiler reads them", "{key}={alt_d}{START}{{}{STOP}{ Key }{c t r l a}", {0x2000, 0x1E01}},
    {"a name split over lines", "{KEY}{CTRL\r\nB}", {0x3002}},
    {"body text and unknown names are no keys", "{KEY}{XYZ}{START}KEY F1 {F2}{STOP}", {}},
    {"an unclosed name ends the key's chance", "{KEY}{ABCDEFGHIJKLMNOPQ}{F3}", {}},
    {"aliases are one key", "{KEY}{CR}{KEY}{ENTER}", {0x1C0D, 0x1C0D}},
};

TEST(RecorderDefinedKeys, Rows)
{
    for (const Row& row : rows) EXPECT_EQ(defined(row.source), row.keys) << row.what;
}

TEST(RecorderDefinedKeys, HoldsAsManyAsTheCompilerTable)
{
    std::string source;
    for (int i = 0; i < 200; ++i) source += "{KEY}{F1}";
    EXPECT_EQ(defined(source).size(), defined_keys_room);
}

}  // namespace
}  // namespace keyquill::recorder
