// RECORD's closing words as its model says them: numbers with a comma
// before the last three digits, the count and the file, the notes in
// their order, and the room that filled; and the text written over an old
// source.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "recorder/record_summary.hpp"
#include "recorder/recorded_source.hpp"

namespace keyquill::recorder {
namespace {

std::string printed;
void text(const char* t)
{
    while (*t != '$') printed += *t++;
}
void character(char c) { printed += c; }
const Console console{text, character};

std::string said(const std::vector<KeyWord>& words, const std::vector<KeyWord>& defined, bool filled)
{
    printed.clear();
    const Recording r{words.data(), uint16_t(words.size())};
    if (macros_to_write(r)) print_summary(console, r, {defined.data(), uint16_t(defined.size())}, "F.SRC", filled);
    else print_nothing_recorded(console, r, filled);
    return printed;
}

constexpr KeyWord F5 = 0x3F00, F6 = 0x4000, a = 0x1E61, y_on_z = 0x2C79, F11 = 0x8500;

TEST(RecorderSummary, NumbersHaveACommaBeforeTheirLastThreeDigits)
{
    for (auto [n, shown] : std::vector<std::pair<uint16_t, std::string>>{
             {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {4364, "4,364"}, {65535, "65,535"}}) {
        printed.clear();
        print_number(console, n);
        EXPECT_EQ(printed, shown);
    }
}

TEST(RecorderSummary, TheNotesFollowTheCountInTheirOrder)
{
    EXPECT_EQ(said({F5, a, 0, F5, y_on_z, y_on_z, F11, 0, F6, a, 0}, {F6}, false),
              "2 macros recorded into \"F.SRC\".\r\n"
              "{F5}: the later of two recordings is kept.\r\n"
              "{F5}: 2 keys typed as characters the compiled macro gives the US keyboard's scan codes.\r\n"
              "{F5}: 1 key without a name or a character left out.\r\n"
              "{F6}: the source defines it already, so the compiler will report a redefinition.\r\n");
    EXPECT_EQ(said({F5, a, 0}, {}, true),
              "1 macro recorded into \"F.SRC\".\r\n"
              "The recording filled its room of 4,364 key words: the keys after that were not recorded.\r\n");
}

TEST(RecorderSummary, NothingToWriteSaysWhy)
{
    EXPECT_EQ(said({0x1F1A, a, 0, F5, F11, 0}, {}, false),
              "A macro on a key without a name was not written.\r\n"
              "{F5}: not written, none of its keys can stand in a source.\r\n"
              "No macro recorded.\r\n");
    EXPECT_EQ(said({}, {}, true),
              "No macro recorded.\r\n"
              "The recording filled its room of 4,364 key words: the keys after that were not recorded.\r\n");
}

std::string source;
void put(const char* t, uint16_t n) { source.append(t, n); }

TEST(RecorderSummary, AnOldSourceIsKeptWholeAndItsKeysNoted)
{
    const std::vector<KeyWord> words{F5, a, 0};
    const Recording r{words.data(), uint16_t(words.size())};
    DefinedKeys defined;
    const std::string old = "{KEY}{f5}x\x1A";  // no line end, a Ctrl-Z
    source.clear();
    write_recorded_source(reinterpret_cast<const uint8_t*>(old.data()), uint32_t(old.size()), r, put, defined);
    EXPECT_EQ(source, old + "\r\nMacros recorded by RECORD:\r\n{KEY}{F5} recorded keys\r\n{START}\r\na\r\n{STOP}\r\n");
    ASSERT_EQ(defined.count, 1);
    EXPECT_EQ(defined.keys[0], F5);
    source.clear();
    write_recorded_source(nullptr, 0, r, put, defined);
    EXPECT_EQ(source, "{BREAK}={ON}\r\n{KEY}{F5} recorded keys\r\n{START}\r\na\r\n{STOP}\r\n");
    EXPECT_EQ(defined.count, 0);
}

}  // namespace
}  // namespace keyquill::recorder
