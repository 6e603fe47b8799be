// The one naming of key words, over all 65,536 of them: each named key
// word by the last alias the vocabulary lists for it, and every name
// compiles back to its key word; the characters a body holds as themselves.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "compiler/key_names.hpp"
#include "compiler/memory_compile.hpp"
#include "compiler/vocabulary_listing.hpp"

namespace {

using namespace keyquill;
using namespace keyquill::compiler;

std::string text(KeyName n) { return n ? std::string(n.text, n.length) : std::string(); }

// The key words of a source's one macro body.
std::vector<KeyWord> body_words(const std::string& body)
{
    MemoryCompile c = compile_in_memory("{BREAK}={ON}{KEY}{F1}{START}" + body + "{STOP}");
    EXPECT_TRUE(c.clean) << c.console;
    std::vector<KeyWord> words;
    for (size_t i = 5; i + 3 < c.data.size(); i += 2) words.push_back(KeyWord(c.data[i] | c.data[i + 1] << 8));
    return words;
}

TEST(KeyNames, EveryKeyWordByTheLastAliasListedForIt)
{
    std::map<KeyWord, std::string> last;
    for (uint8_t i = 0; i < expression_key_count; ++i) {
        ExpressionKeyEntry e = expression_key_entry(i);
        if (!e.directive) last[e.key_word] = e.name;
    }
    unsigned named = 0;
    for (uint32_t k = 0; k <= 0xFFFF; ++k) {
        const KeyWord key = KeyWord(k);
        auto found = last.find(key);
        const std::string expected = found == last.end() ? "" : found->second;
        const std::string name = text(key_name(key));
        ASSERT_EQ(name, expected) << std::hex << key;
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(named_key_word(name.data(), uint8_t(name.size())), key) << name;
    }
    EXPECT_EQ(named, last.size());
    EXPECT_EQ(text(key_name(0x1C0D)), "ENTER");
    EXPECT_EQ(text(key_name(0x0007)), "BELL");
    EXPECT_FALSE(key_name(directive_key));
    EXPECT_EQ(named_key_word("KEY", 3), 0);
    EXPECT_EQ(named_key_word("F11", 3), 0);
}

TEST(KeyNames, EveryNameCompilesBackToItsKeyWord)
{
    std::string body;
    std::vector<KeyWord> keys;
    for (uint32_t k = 1; k <= 0xFFFF; ++k)
        if (KeyName n = key_name(KeyWord(k))) {
            body += "{" + text(n) + "}";
            keys.push_back(KeyWord(k));
        }
    EXPECT_EQ(body_words(body), keys);
}

// Exactly one key word per body character is written as the character, and
// the characters compile back to those key words.
TEST(KeyNames, TheCharactersABodyHoldsAsThemselves)
{
    std::map<uint8_t, KeyWord> as_character;
    for (uint32_t k = 0; k <= 0xFFFF; ++k)
        if (written_as_character(KeyWord(k))) {
            EXPECT_FALSE(as_character.count(ascii_of(KeyWord(k)))) << std::hex << k;
            as_character[ascii_of(KeyWord(k))] = KeyWord(k);
        }
    std::string body;
    std::vector<KeyWord> keys;
    for (unsigned c = 0; c <= 0xFF; ++c) {
        const bool expected = c >= 0x1C && c <= 0xFE && c != 0x7F && c != '{';
        EXPECT_EQ(as_character.count(uint8_t(c)) == 1, expected) << std::hex << c;
        if (!expected) continue;
        body += char(c);
        keys.push_back(as_character[uint8_t(c)]);
    }
    EXPECT_EQ(body_words(body), keys);
}

}  // namespace
