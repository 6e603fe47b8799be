// The recorder's writer: recorded key words to source text, proved by the
// compiler core compiling the text back to the same key words.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "compiler/memory_compile.hpp"
#include "compiler/vocabulary.hpp"
#include "recorder/key_text.hpp"
#include "recorder/source_writer.hpp"
#include "tools/key_names.hpp"

namespace keyquill::recorder {
namespace {

std::string text;
std::vector<MacroNote> notes;

void put(const char* t, uint16_t n) { text.append(t, n); }
void note(const MacroNote& n) { notes.push_back(n); }

struct Written {
    std::string source;
    uint16_t macros;
};

// The buffer as the hook leaves it, written behind the {BREAK} setting.
Written write(const std::vector<KeyWord>& buffer, const std::vector<KeyWord>& defined = {})
{
    text = break_setting;
    notes.clear();
    uint16_t n = write_macros({buffer.data(), uint16_t(buffer.size())},
                              {defined.data(), uint16_t(defined.size())}, put, note);
    return {text, n};
}

// The key words of the data file's declarations after the toggle word.
std::vector<KeyWord> compiled_words(const std::string& source)
{
    compiler::MemoryCompile c = compiler::compile_in_memory(source);
    EXPECT_TRUE(c.clean) << c.console << "\n" << source;
    EXPECT_EQ(c.console.find("Error"), std::string::npos) << c.console;
    std::vector<KeyWord> words;
    for (size_t i = 3; i + 1 < c.data.size(); i += 2) words.push_back(KeyWord(c.data[i] | c.data[i + 1] << 8));
    return words;
}

constexpr KeyWord F5 = 0x3F00, F6 = 0x4000, ENTER = 0x1C0D, F11 = 0x8500;

TEST(RecorderWriter, EveryNameableKeyCompilesBackToItsKeyWord)
{
    for (uint8_t n = 0; n < compiler::key_number_count; ++n) {
        KeyWord key = compiler::key_number_word(n);
        if (is_directive(key)) continue;
        Written w = write({F5, key, 0});
        EXPECT_EQ(compiled_words(w.source), (std::vector<KeyWord>{F5, key, 0})) << std::hex << key;
        EXPECT_EQ(notes.at(0).other_layout + notes.at(0).left_out, 0) << std::hex << key;
    }
}

// The keys the hook lets name a macro: exactly the key words with a name
// that are macro definable, and each one is written and compiled as the
// macro's key.
TEST(RecorderWriter, TheKeysThatCanNameAMacroAreTheNamedMacroDefinableOnes)
{
    std::vector<KeyWord> listed(compiler::key_number_count);
    listed.resize(list_macro_keys(listed.data()));
    for (uint32_t k = 0; k <= 0xFFFF; ++k) {
        const KeyWord key = KeyWord(k);
        const bool named = key && is_macro_definable(key) && key_name(key);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), key), named ? 1 : 0) << std::hex << key;
    }
    for (KeyWord key : listed) {
        Written w = write({key, 0x1E61, 0});
        EXPECT_EQ(w.macros, 1) << std::hex << key;
        EXPECT_EQ(compiled_words(w.source), (std::vector<KeyWord>{key, 0x1E61, 0})) << std::hex << key;
    }
}

TEST(RecorderWriter, EveryCharacterCompilesBackToItsKeyWord)
{
    std::vector<KeyWord> buffer{F6};
    for (unsigned c = 0x1C; c <= 0xFE; ++c)
        if (c != 0x7F) buffer.push_back(compiler::character_key_word(uint8_t(c)));
    buffer.push_back(0);
    Written w = write(buffer);
    EXPECT_EQ(compiled_words(w.source), buffer);
    EXPECT_NE(w.source.find("{{}"), std::string::npos);  // "{" opens a name, so it is written by its name
    EXPECT_EQ(tools::keystroke_text(0x1E61), "a");
}

TEST(RecorderWriter, MacroLayoutIsTheSourceLanguage)
{
    Written w = write({F5, 0x2064, 0x1769, 0x1372, ENTER, 0x1E61, 0});
    EXPECT_EQ(w.source,
              "{BREAK}={ON}\r\n"
              "{KEY}{F5} recorded keys\r\n{START}\r\ndir{ENTER}\r\na\r\n{STOP}\r\n");
    EXPECT_EQ(w.macros, 1);
}

TEST(RecorderWriter, LongBodiesBreakBetweenPiecesAndStoreTheSame)
{
    std::vector<KeyWord> buffer{F5};
    for (int i = 0; i < 200; ++i) buffer.push_back(i % 7 ? 0x1E61 : 0x3B00);
    buffer.push_back(0);
    Written w = write(buffer);
    for (size_t at = 0, end; (end = w.source.find("\r\n", at)) != std::string::npos; at = end + 2)
        EXPECT_LE(end - at, body_line_width);
    EXPECT_EQ(compiled_words(w.source), buffer);
}

TEST(RecorderWriter, OtherLayoutsAreWrittenAsCharactersAndCounted)
{
    // y on the key the US keyboard calls Z, and e-acute typed with Alt and the keypad's scan
    Written w = write({F5, 0x2C79, 0x0882, 0x1E61, 0});
    EXPECT_NE(w.source.find("{START}\r\ny\x82" "a\r\n"), std::string::npos) << w.source;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].other_layout, 2);
    EXPECT_EQ(compiled_words(w.source), (std::vector<KeyWord>{F5, 0x1579, 0x0082, 0x1E61, 0}));
}

TEST(RecorderWriter, KeysWithoutANameOrACharacterAreLeftOutAndCounted)
{
    // FFFFh is the hook's stand-in for a 0000h key word
    Written w = write({F5, 0x1E61, F11, 0x8600, 0xFFFF, 0});
    EXPECT_EQ(notes.at(0).left_out, 3);
    EXPECT_EQ(compiled_words(w.source), (std::vector<KeyWord>{F5, 0x1E61, 0}));
    // a macro of nothing but such keys would be empty: dropped, not written
    w = write({F5, F11, 0, F6, 0x1E61, 0});
    EXPECT_EQ(w.macros, 1);
    EXPECT_TRUE(notes.at(0).dropped);
    EXPECT_EQ(compiled_words(w.source), (std::vector<KeyWord>{F6, 0x1E61, 0}));
    // and so is one whose key has no name (a Ctrl key of another layout)
    w = write({0x1F1A, 0x1E61, 0});
    EXPECT_EQ(w.macros, 0);
    EXPECT_TRUE(notes.at(0).dropped);
}

TEST(RecorderWriter, AKeyRecordedTwiceKeepsTheLaterMacro)
{
    Written w = write({F5, 0x1E61, 0, F6, 0x3062, 0, F5, 0x2E63, 0});
    EXPECT_EQ(w.macros, 2);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0].replaced);
    EXPECT_TRUE(notes[1].replaced);
    EXPECT_EQ(compiled_words(w.source), (std::vector<KeyWord>{F6, 0x3062, 0, F5, 0x2E63, 0}));
}

TEST(RecorderWriter, KeysTheExistingSourceDefinesAreNoted)
{
    write({F5, 0x1E61, 0, F6, 0x1E61, 0}, {0x1000, F6});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0].defined_before);
    EXPECT_TRUE(notes[1].defined_before);
}

}  // namespace
}  // namespace keyquill::recorder
