// The function-0 rule (player/model/function_0_form.hpp) over every key
// word a real BIOS's function 10h gives (tests/support/stored_keys.hpp),
// over the F0h forms should one reach it, and over words no key gives.
#include <string>
#include <gtest/gtest.h>
#include "compiler/vocabulary.hpp"
#include "player/model/function_0_form.hpp"
#include "tests/support/stored_keys.hpp"

namespace {

using keyquill::function_0_form;
using test_support::skipped_by_0;
using test_support::stored_keys;

std::string name(const test_support::StoredKey& k) { return std::string(k.modifier) + " " + k.key; }

// Where function 0 gives the key at all, it gives the rule's form.
TEST(KeyForms, EveryKeyWord10hGivesHasTheFormFunction0Gives)
{
    for (const auto& k : stored_keys) {
        EXPECT_EQ(function_0_form(k.from_10h), k.form) << name(k);
        if (k.from_0 != skipped_by_0) {
            EXPECT_EQ(k.from_0, k.form) << name(k);
        }
    }
}

// The BIOSes seen give no F0h from 10h; a BIOS that gave the word as
// stored would reach the same form.
TEST(KeyForms, AnF0hThatReachesTheRuleBecomes00h)
{
    int f0_keys = 0;
    for (const auto& k : stored_keys) {
        EXPECT_NE(keyquill::ascii_of(k.from_10h), 0xF0) << name(k);
        if (keyquill::ascii_of(k.stored) != 0xF0) continue;
        ++f0_keys;
        EXPECT_EQ(function_0_form(k.stored), k.form) << name(k);
    }
    EXPECT_EQ(f0_keys, 15);
}

// The player's stretch looks no F0h up. The forms of those keys are no
// macro key of the vocabulary, so a compiled data file plays nothing on
// them on any BIOS.
TEST(KeyForms, NoVocabularyKeyHasTheFormOfAKeyStoredWithF0h)
{
    for (const auto& k : stored_keys) {
        if (keyquill::ascii_of(k.stored) != 0xF0) continue;
        for (uint8_t n = 0; n < keyquill::compiler::key_number_count; ++n)
            EXPECT_NE(keyquill::compiler::key_number_word(n), k.form) << name(k) << ", key number " << int(n);
    }
}

struct Word {
    uint16_t from_10h, form;
    const char* why;
};

TEST(KeyForms, WordsNoKeyOfTheTableGives)
{
    const Word words[] = {
        {0x00E0, 0x00E0, "the character E0h, typed with Alt and the keypad, is no grey key"},
        {0x00F0, 0x00F0, "nor the character F0h"},
        {0x0000, 0x0000, "what a BIOS leaves after Ctrl-Break"},
        {0xE001, 0x1C01, "scan E0h with another control code counts as the keypad's Enter"},
        {0xE01B, 0x1C1B, "up to the last control code"},
        {0xE03F, 0x353F, "scan E0h with another character counts as its slash"},
        {0xE0E0, 0xE000, "E0E0h counts as a grey key"},
        {0xE0F0, 0xE000, "and so does E0F0h"},
        {0x1C0D, 0x1C0D, "the main Enter stays"},
        {0x352F, 0x352F, "the main slash stays"},
    };
    for (const Word& w : words) EXPECT_EQ(function_0_form(w.from_10h), w.form) << w.why;
}

// Every other word keeps its form: the rule touches only a scan code E0h
// and an ASCII byte E0h or F0h under a scan code.
TEST(KeyForms, NoOtherWordChanges)
{
    for (unsigned w = 0; w <= 0xFFFF; ++w) {
        const uint8_t scan = uint8_t(w >> 8), ascii = uint8_t(w);
        if (scan == 0xE0 || (scan != 0 && (ascii == 0xE0 || ascii == 0xF0))) continue;
        EXPECT_EQ(function_0_form(uint16_t(w)), w) << std::hex << w;
    }
}

}  // namespace
