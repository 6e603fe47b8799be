// RECORD's command tail: source name, switches, then the program and its tail.
#include <gtest/gtest.h>
#include <string>
#include "recorder/record_tail.hpp"

namespace keyquill::recorder {
namespace {

struct Row {
    const char* tail;
    TailVerdict verdict;
    std::string source, program, arguments;
    bool extended = false;
    KeyWord learn_key = default_learn_key;
};

const Row rows[] = {
    {"", TailVerdict::usage, "", "", ""},
    {"   ", TailVerdict::usage, "", "", ""},
    {" F5.SRC", TailVerdict::run, "F5.SRC", "", ""},
    {" MY /E KEYTEST.COM 0 /E 1", TailVerdict::run, "MY", "KEYTEST.COM", " 0 /E 1", true},
    {" /e  MY  /L:ctrlf10 C:\\EDIT.COM", TailVerdict::run, "MY", "C:\\EDIT.COM", "", true, 0x6700},
    {" MY /L:ALT=", TailVerdict::run, "MY", "", "", false, 0x8300},
    {" MY /L:NUMERIC1", TailVerdict::bad_learn_key, "MY", "", ""},
    {" MY /L:START", TailVerdict::bad_learn_key, "MY", "", ""},
    {" MY /L:", TailVerdict::bad_switch, "MY", "", ""},
    {" MY /X", TailVerdict::bad_switch, "MY", "", ""},
    {" /E", TailVerdict::no_source, "", "", "", true},
    {"\tMY", TailVerdict::run, "MY", "", ""},  // the separator is never a name's
    // switches written together, and /L: once only
    {" MY /E/L:CTRLF10 KEYTEST.COM", TailVerdict::run, "MY", "KEYTEST.COM", "", true, 0x6700},
    {" MY /l:ctrlf10/e", TailVerdict::run, "MY", "", "", true, 0x6700},
    {" MY /E/X", TailVerdict::bad_switch, "MY", "", ""},
    {" MY /E/", TailVerdict::bad_switch, "MY", "", ""},
    {" MY /L:F1 /L:F2", TailVerdict::repeated_learn_key, "MY", "", ""},
    {" MY /L:ALT=/L:ALT=", TailVerdict::repeated_learn_key, "MY", "", ""},
    {" MY /L:F1/L:START", TailVerdict::repeated_learn_key, "MY", "", ""},
};

TEST(RecorderCommandTail, Rows)
{
    for (const Row& row : rows) {
        std::string tail = row.tail;
        RecordTail r = read_record_tail(tail.data(), uint8_t(tail.size()));
        EXPECT_EQ(r.verdict, row.verdict) << row.tail;
        if (r.verdict != TailVerdict::run) continue;
        EXPECT_EQ(std::string(r.source, r.source_length), row.source) << row.tail;
        EXPECT_EQ(std::string(r.program, r.program_length), row.program) << row.tail;
        EXPECT_EQ(std::string(r.arguments, r.arguments_length), row.arguments) << row.tail;
        EXPECT_EQ(r.extended, row.extended) << row.tail;
        EXPECT_EQ(r.learn_key, row.learn_key) << row.tail;
    }
}

}  // namespace
}  // namespace keyquill::recorder
