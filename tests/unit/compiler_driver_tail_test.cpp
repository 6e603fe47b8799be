// Reading the file names from the command tail: blanks alone separate, the
// first character is never a name's, extensions only for names without ".".
#include <gtest/gtest.h>
#include <string>
#include "compiler/driver_command_tail.hpp"

namespace {

using namespace keyquill::compiler;

// One command tail and what must come of it. Fields that the expected reading does not reach are
// left empty and are not compared.
struct TailCase {
    const char* name;
    std::string tail;
    TailReading reading;
    std::string source_file;  // as formed (when a source text was found)
    std::string data_file;    // as formed (when both were found)
    std::string default_data; // the data-file prompt's offer
};

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, Row)
{
    const TailCase& row = GetParam();
    NameTexts texts{};
    // The length goes in as one byte, so a row's tail must not exceed 255 characters.
    TailReading reading = read_command_tail(row.tail.data(), uint8_t(row.tail.size()), texts);
    // Fatal, because the name texts checked below are filled according to the reading.
    ASSERT_EQ(int(reading), int(row.reading));
    if (reading == TailReading::source_prompt) return;
    char name[name_room];
    form_file_name(name, texts.source, texts.source_length, ".SRC");
    EXPECT_EQ(std::string(name), row.source_file);
    // The offer ends at the first dot of the whole text, directories included: "C:\MY.DIR\FOO"
    // gives length 5, "C:\MY", and "..\FOO" gives 0. Without a dot the whole text is offered.
    EXPECT_EQ(std::string(texts.source, default_data_name_length(texts.source, texts.source_length)),
              row.default_data);
    if (reading == TailReading::names) {
        form_file_name(name, texts.data, texts.data_length, ".KEY");
        EXPECT_EQ(std::string(name), row.data_file);
    }
}

// The source text ends at the first blank after it, while the data text runs on to the last
// character that is no blank, so it may hold blanks itself. A dot anywhere in a text, even in a
// directory or at its end, keeps the extension from being added.
INSTANTIATE_TEST_SUITE_P(Rows, CommandTail, testing::Values(
    TailCase{"empty", "", TailReading::source_prompt, "", "", ""},
    TailCase{"one_blank", " ", TailReading::source_prompt, "", "", ""},
    TailCase{"blanks_only", "     ", TailReading::source_prompt, "", "", ""},
    TailCase{"source_only", " FOO", TailReading::data_prompt, "FOO.SRC", "", "FOO"},
    TailCase{"source_with_trailing_blank", " FOO ", TailReading::data_prompt, "FOO.SRC", "", "FOO"},
    TailCase{"own_extension", " FOO.TXT", TailReading::data_prompt, "FOO.TXT", "", "FOO"},
    TailCase{"dot_in_the_directory", " C:\\MY.DIR\\FOO", TailReading::data_prompt, "C:\\MY.DIR\\FOO", "", "C:\\MY"},
    TailCase{"dot_first", " ..\\FOO", TailReading::data_prompt, "..\\FOO", "", ""},
    TailCase{"blanks_around_data", " FOO   BAR   ", TailReading::names, "FOO.SRC", "BAR.KEY", "FOO"},
    TailCase{"third_word_joins_the_data", " FOO BAR BAZ", TailReading::names, "FOO.SRC", "BAR BAZ.KEY", "FOO"},
    TailCase{"trailing_dot", " FOO BAR.", TailReading::names, "FOO.SRC", "BAR.", "FOO"},
    TailCase{"first_character_is_no_name", "XFOO BAR", TailReading::names, "FOO.SRC", "BAR.KEY", "FOO"},
    TailCase{"tab_belongs_to_a_name", " FOO\tBAR", TailReading::data_prompt, "FOO\tBAR.SRC", "", "FOO\tBAR"},
    TailCase{"formed_by_the_prompt", " FOO BAR FOO BAR", TailReading::names, "FOO.SRC", "BAR FOO BAR.KEY", "FOO"},
    TailCase{"prompt_line_of_blanks", " FOO    ", TailReading::data_prompt, "FOO.SRC", "", "FOO"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTail, LongestNamesFitWithTheirExtension)
{
    // Needs 127 + 4 characters and the closing zero, so name_room must be at least 132.
    std::string text(127, 'N');
    char name[name_room];
    form_file_name(name, text.data(), uint8_t(text.size()), ".KEY");
    EXPECT_EQ(std::string(name), text + ".KEY");
}

TEST(CommandTail, SameFileNameIgnoresCase)
{
    EXPECT_TRUE(same_file_name("a:\\Foo.src", "A:\\FOO.SRC"));
    EXPECT_FALSE(same_file_name("FOO.SRC", "FOO.KEY"));
    // The whole texts must agree, not just the shorter one's length, so extensions have to be
    // added before two names are compared.
    EXPECT_FALSE(same_file_name("FOO", "FOO.KEY"));
}

}  // namespace
