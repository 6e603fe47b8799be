// RECORD's names as DOS 2 and 3 take them: capitals, each path component
// cut to 8.3.
#include <gtest/gtest.h>
#include <string>
#include "recorder/dos_name.hpp"

namespace keyquill::recorder {
namespace {

TEST(RecorderDosName, EachComponentInCapitalsCutTo8Dot3)
{
    const struct {
        const char* name;
        const char* dos;
    } rows[] = {
        {"f.src", "F.SRC"},
        {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.SRC",
         "BBBBBBBB.SRC"},
        {"a:\\verylongdirectory\\sub.directory\\macros.source", "A:\\VERYLONG\\SUB.DIR\\MACROS.SOU"},
        {"c:record.$$$", "C:RECORD.$$$"},
        {"..\\..\\x.y.z", "..\\..\\X.Y"},
        {".\\abc/defghijkl.m", ".\\ABC/DEFGHIJK.M"},
        {"\\", "\\"},
        {"NAME.", "NAME."},
        {"", ""},
    };
    for (const auto& row : rows) {
        std::string name = row.name;
        to_dos_name(name.data());
        EXPECT_EQ(std::string(name.c_str()), row.dos) << row.name;
    }
}

}  // namespace
}  // namespace keyquill::recorder
