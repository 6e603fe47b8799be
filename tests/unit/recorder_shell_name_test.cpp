// The command shell's name from the environment: the COMSPEC= entry's
// value wherever it stands, cut to the room, and none for a missing or
// empty one.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "recorder/shell_name.hpp"

namespace keyquill::recorder {
namespace {

// The environment block: the entries, each with its zero, an empty one last;
// the rest of DOS's largest block zeros.
std::vector<uint8_t> environment(const std::vector<std::string>& entries)
{
    std::vector<uint8_t> block;
    for (const std::string& e : entries) {
        block.insert(block.end(), e.begin(), e.end());
        block.push_back(0);
    }
    block.resize(environment_limit, 0);
    return block;
}

struct Row {
    const char* what;
    std::vector<std::string> entries;
    bool found;
    std::string name;
    uint8_t room = 132;
};

TEST(RecorderShellName, Rows)
{
    const Row rows[] = {
        {"the first entry", {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"}, true, "C:\\COMMAND.COM"},
        {"a later entry", {"PATH=C:\\DOS", "PROMPT=$P$G", "COMSPEC=A:\\SHELL.COM"}, true, "A:\\SHELL.COM"},
        {"none", {"PATH=C:\\"}, false, ""},
        {"an empty environment", {}, false, ""},
        {"an empty value", {"COMSPEC="}, false, ""},
        {"a name that only ends in COMSPEC", {"XCOMSPEC=C:\\X.COM"}, false, ""},
        {"the value within the room", {"COMSPEC=C:\\COMMAND.COM"}, true, "C:\\COM", 7},
        {"a name in small letters is another", {"comspec=C:\\X.COM"}, false, ""},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> block = environment(row.entries);
        char name[132] = "junk";
        EXPECT_EQ(comspec(block.data(), name, row.room), row.found) << row.what;
        if (row.found) {
            EXPECT_EQ(std::string(name), row.name) << row.what;
        }
    }
}

// Entries that run to the end of DOS's largest environment are read no
// further: a value to its last byte, a name cut by it.
TEST(RecorderShellName, ReadsNoFurtherThanTheLargestEnvironment)
{
    auto ending_with = [](const std::string& entry) {
        std::vector<uint8_t> block(environment_limit, 'X');
        std::copy(entry.begin(), entry.end(), block.end() - entry.size());
        block[block.size() - entry.size() - 1] = 0;
        return block;
    };
    char name[132];
    EXPECT_TRUE(comspec(ending_with("COMSPEC=C:\\A").data(), name, sizeof name));
    EXPECT_EQ(std::string(name), "C:\\A");
    EXPECT_FALSE(comspec(ending_with("COMSPE").data(), name, sizeof name));
}

}  // namespace
}  // namespace keyquill::recorder
