// The key vocabulary: every expression key name against the key words the
// keyboard's rules give, the macro definable keys, the character table, and
// the scanner's failures.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "compiler/vocabulary_listing.hpp"
#include "compiler_test_io.hpp"

namespace {

using namespace compiler_test;
using keyquill::KeyWord;

// The PC keyboard's letter keys: Q to P are 10h on, A to L 1Eh on, Z to M 2Ch on.
uint8_t letter_scan(char letter)
{
    // Each row string is in keyboard order, so the index in it is the distance from the row's
    // first scan code: D is at 2 in the second row, 1Eh + 2 = 20h.
    const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const uint8_t starts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r) {
        size_t at = rows[r].find(letter);
        if (at != std::string::npos) return uint8_t(starts[r] + at);
    }
    // Reached for anything but a capital letter; the test is marked failed and the 0 just lets it
    // go on.
    ADD_FAILURE() << "no letter key " << letter;
    return 0;
}

// Names that mean the same key share one key number and one key word, so there are fewer numbers
// than names.
struct Expected {
    std::string name;
    uint8_t key_number;
    KeyWord key_word;
};

// The 167 names in table order with their key numbers and key words, made
// from the keyboard's rules rather than copied.
std::vector<Expected> expected_keys()
{
    std::vector<Expected> keys;
    uint8_t number = 0;
    // Adds a name and keeps the number for a further name of the same key. The last name of such a
    // group must go through `next`, or the following key would get the same number.
    auto add = [&](const std::string& name, KeyWord word) { keys.push_back({name, number, word}); };
    auto next = [&](const std::string& name, KeyWord word) { add(name, word); ++number; };

    for (char l = 'A'; l <= 'Z'; ++l) {
        // Z is the one letter with a second name. The comma makes CTRLZ land in the list first, so
        // keys.back() is its entry and EOF copies the word 2C1Ah and the number 25.
        if (l == 'Z') add("CTRLZ", KeyWord(letter_scan(l) << 8 | 26)), add("EOF", keys.back().key_word), ++number;
        else next(std::string("CTRL") + l, KeyWord(letter_scan(l) << 8 | (l - 'A' + 1)));
    }
    next("ESC", 0x011B);
    next("ALT127", 0x007F);
    next("ALT255", 0x00FF);
    add("CTRL2", 0x0300), next("NULL", 0x0300);
    next("BACKTAB", 0x0F00);
    // These names follow the keyboard and not the alphabet, unlike the CTRL names above, and the
    // order decides their key numbers. The low byte is zero: ALTQ is 1000h.
    for (char l : std::string("QWERTYUIOPASDFGHJKLZXCVBNM"))
        next(std::string("ALT") + l, KeyWord(letter_scan(l) << 8));
    for (int f = 1; f <= 10; ++f) next("F" + std::to_string(f), KeyWord((0x3B + f - 1) << 8));
    const char* pad[] = {"HOME", "UPARROW", "PGUP", "CURSORLEFT", "CURSORRIGHT",
                         "END", "DOWNARROW", "PGDN", "INS", "DEL"};
    // Listed singly because the codes have gaps: 4Ah, 4Ch and 4Eh belong to keypad keys that are
    // added further down as NUMERIC names.
    const uint8_t pad_scan[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
    for (int i = 0; i < 10; ++i) next(pad[i], KeyWord(pad_scan[i] << 8));
    const char* shifts[] = {"SHIFTF", "CTRLF", "ALTF"};
    // Three runs of ten codes without a gap: SHIFTF1 is 54h, CTRLF1 is 54h + 10 = 5Eh, and ALTF10
    // is 54h + 20 + 9 = 71h.
    for (int s = 0; s < 3; ++s)
        for (int f = 1; f <= 10; ++f)
            next(shifts[s] + std::to_string(f), KeyWord((0x54 + s * 10 + f - 1) << 8));
    add("CTRLPRINTSCREEN", 0x7200), next("ECHO", 0x7200);
    const char* ctrl_pad[] = {"CTRLCURSORLEFT", "CTRLCURSORRIGHT", "CTRLEND", "CTRLPGDN", "CTRLHOME"};
    for (int i = 0; i < 5; ++i) next(ctrl_pad[i], KeyWord((0x73 + i) << 8));
    // Runs from 1 to 9 and then 0, as the keys lie on the keyboard; d = 10 gives the name ALT0
    // with code 81h.
    for (int d = 1; d <= 10; ++d) next("ALT" + std::to_string(d % 10), KeyWord((0x78 + d - 1) << 8));
    next("ALT-", 0x8200);
    next("ALT=", 0x8300);
    next("CTRLPGUP", 0x8400);
    next("{", 0x1A7B);
    // The seven directives from here to OFF have high bytes F9h to FFh, above the scan codes used
    // for the other names.
    next("KEY", 0xFD00), next("START", 0xFE00), next("STOP", 0xFF00), next("MACROTOGGLE", 0xFC00);
    next("BREAK", 0xF900), next("ON", 0xFA00), next("OFF", 0xFB00);
    next("NUMERIC.", 0x532E), next("NUMERIC+", 0x4E2B), next("NUMERIC-", 0x4A2D);
    next("NUMERIC*", 0x372A), next("NUMERIC/", 0x352F), next("NUMERIC=", 0x0D3D);
    // The keypad digits: 0 on INS, 1 END, 2 DOWN, 3 PGDN, 4 LEFT, 5, 6 RIGHT, 7 HOME, 8 UP, 9 PGUP.
    const uint8_t keypad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    // The high byte is the scan code and the low byte the digit as a character, so NUMERIC0 is
    // 5230h and differs from INS, 5200h.
    for (int d = 0; d < 10; ++d) next("NUMERIC" + std::to_string(d), KeyWord(keypad[d] << 8 | ('0' + d)));
    add("BEEP", 0x0007), next("BELL", 0x0007);
    next("BACKSPACE", 0x0E08);
    next("TAB", 0x0F09);
    next("LINEFEED", 0x000A);
    next("CTRLENTER", 0x1C0A);
    // Three names for one key, so the number advances only after the third.
    add("RETURN", 0x1C0D), add("CR", 0x1C0D), next("ENTER", 0x1C0D);
    next("CTRLBACKSPACE", 0x0E7F);
    next("CTRL\\", 0x2B1C), next("CTRL]", 0x1B1D), next("CTRL6", 0x071E), next("CTRL-", 0x0C1F);
    return keys;
}

// The text starts behind the opening brace, where the scanner takes over. It can still be set here
// because starting a compilation reads nothing; the first read comes with prime_reader().
KeyWord scan(const std::string& after_brace, Source& run)
{
    run.io.source = after_brace;
    EXPECT_TRUE(prime_reader(*run.c));
    return scan_expression_key(*run.c);
}

TEST(Vocabulary, TableHoldsEveryNameInOrderWithItsKeyNumberAndKeyWord)
{
    std::vector<Expected> expected = expected_keys();
    ASSERT_EQ(expected.size(), 167u);
    ASSERT_EQ(expression_key_count, 167);
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpressionKeyEntry entry = expression_key_entry(uint8_t(i));
        EXPECT_EQ(entry.name, expected[i].name) << "entry " << i;
        EXPECT_EQ(entry.key_number, expected[i].key_number) << expected[i].name;
        EXPECT_EQ(entry.key_word, expected[i].key_word) << expected[i].name;
    }
    // Ties the last number to the table's count: 167 names less 6 second and third names leave 161
    // keys, numbered from 0 to 160.
    EXPECT_EQ(expected.back().key_number, key_number_count - 1);
}

TEST(Vocabulary, ScannerYieldsEveryNamesKeyWord)
{
    for (const Expected& key : expected_keys()) {
        // A fresh compilation for each name keeps an error or leftover text of one from showing up
        // in the next.
        Source run("");
        EXPECT_EQ(scan(key.name + "}", run), key.key_word) << key.name;
        EXPECT_EQ(run.errors(), 0) << key.name;
        EXPECT_EQ(run.c->scanner.expression_text, key.name);
    }
}

TEST(Vocabulary, KeyWordsAreDistinctPerKeyNumberAndNeverZero)
{
    std::set<KeyWord> seen;
    for (int n = 0; n < key_number_count; ++n) seen.insert(key_number_word(uint8_t(n)));
    // A duplicate word would make the set smaller than the count. Zero is excluded because it is
    // what the scanner returns for a failure.
    EXPECT_EQ(seen.size(), size_t(key_number_count));
    EXPECT_EQ(seen.count(0), 0u);
}

TEST(Vocabulary, ExactlyTheSevenDirectivesHaveDirectiveCodes)
{
    std::set<std::string> directives;
    for (const Expected& key : expected_keys())
        if (keyquill::is_directive(key.key_word)) directives.insert(key.name);
    EXPECT_EQ(directives, (std::set<std::string>{"BREAK", "ON", "OFF", "MACROTOGGLE", "KEY", "START", "STOP"}));
}

TEST(Vocabulary, OneHundredThirtyCharacterKeysAreMacroDefinable)
{
    std::map<KeyWord, std::string> character_keys;  // one name per key word
    // emplace keeps the first name given for a word, so BEEP stands for BELL too and the count is
    // by key: 161 less the 7 directives is 154.
    for (const Expected& key : expected_keys())
        if (!keyquill::is_directive(key.key_word)) character_keys.emplace(key.key_word, key.name);
    EXPECT_EQ(character_keys.size(), 154u);
    std::set<std::string> not_definable;
    int definable = 0;
    for (const auto& [word, name] : character_keys) {
        if (keyquill::is_macro_definable(word)) ++definable;
        else not_definable.insert(name);
    }
    EXPECT_EQ(definable, 130);
    // Fourteen names here and the ten keypad digits make 24 keys that cannot start a macro, and
    // 154 - 24 = 130.
    std::set<std::string> expected{"ALT127", "ALT255", "{", "CTRLBACKSPACE", "CTRL\\", "CTRL]", "CTRL6", "CTRL-",
                                   "NUMERIC.", "NUMERIC+", "NUMERIC-", "NUMERIC*", "NUMERIC/", "NUMERIC="};
    for (int d = 0; d < 10; ++d) expected.insert("NUMERIC" + std::to_string(d));
    EXPECT_EQ(not_definable, expected);
    for (int i = 0; i < expression_key_count; ++i) {
        ExpressionKeyEntry entry = expression_key_entry(uint8_t(i));
        // The listing's own flag has to agree with the rule, for second names as well, so every
        // entry is asked and not just one per key.
        EXPECT_EQ(entry.macro_definable, keyquill::is_macro_definable(entry.key_word)) << entry.name;
    }
}

// The US keyboard: unshifted and shifted characters of each key.
std::map<uint8_t, uint8_t> keyboard_layout()
{
    struct Key { uint8_t scan; char plain, shifted; };
    std::vector<Key> keys;
    const char* digits = "1234567890";
    const char* shifted_digits = "!@#$%^&*()";
    // The digit row starts at 02h with "1" and ends at 0Bh with "0", so "0" must be last in both
    // strings.
    for (int i = 0; i < 10; ++i) keys.push_back({uint8_t(0x02 + i), digits[i], shifted_digits[i]});
    keys.push_back({0x0C, '-', '_'});
    keys.push_back({0x0D, '=', '+'});
    keys.push_back({0x1A, '[', '{'});
    keys.push_back({0x1B, ']', '}'});
    keys.push_back({0x27, ';', ':'});
    keys.push_back({0x28, '\'', '"'});
    keys.push_back({0x29, '`', '~'});
    keys.push_back({0x2B, '\\', '|'});
    keys.push_back({0x33, ',', '<'});
    keys.push_back({0x34, '.', '>'});
    keys.push_back({0x35, '/', '?'});
    keys.push_back({0x39, ' ', ' '});
    // The plain character is the small letter, 20h above the capital.
    for (char l = 'A'; l <= 'Z'; ++l) keys.push_back({letter_scan(l), char(l + 0x20), l});
    std::map<uint8_t, uint8_t> scan_of;
    // Both characters of a key lead to its one scan code. The blank is listed twice for its key
    // and counts once: 21 keys with two characters, 26 letters with two and the blank make 42 + 52
    // + 1 = 95.
    for (const Key& k : keys) scan_of[uint8_t(k.plain)] = scan_of[uint8_t(k.shifted)] = k.scan;
    return scan_of;
}

TEST(Vocabulary, CharacterTableOverItsWholeRange)
{
    std::map<uint8_t, uint8_t> layout = keyboard_layout();
    EXPECT_EQ(layout.size(), 95u);  // every character 20h to 7Eh
    // The range is what text mode can deliver. Characters outside 20h to 7Eh have no key in this
    // layout, so their scan code is 0 and the word is the character itself.
    for (int ch = 0x1C; ch <= 0xFE; ++ch) {
        if (ch == 0x7F) continue;  // never delivered
        uint8_t scan = (ch >= 0x20 && ch <= 0x7E) ? layout.at(uint8_t(ch)) : 0;
        EXPECT_EQ(character_key_word(uint8_t(ch)), KeyWord(scan << 8 | ch)) << "character " << ch;
    }
}

TEST(Vocabulary, CharacterExamples)
{
    EXPECT_EQ(character_key_word('A'), 0x1E41);
    EXPECT_EQ(character_key_word('a'), 0x1E61);
    EXPECT_EQ(character_key_word('1'), 0x0231);
    EXPECT_EQ(character_key_word('!'), 0x0221);
    EXPECT_EQ(character_key_word(' '), 0x3920);
    EXPECT_EQ(character_key_word('}'), 0x1B7D);
    EXPECT_EQ(character_key_word(0x1C), 0x001C);
    EXPECT_EQ(character_key_word(0xE9), 0x00E9);
    // Keys that share a key word with a character.
    EXPECT_EQ(character_key_word('/'), 0x352F);
    // NUMERIC/, NUMERIC= and the {} name have the same words as these three characters, so a
    // macro's data cannot tell which way they were written.
    EXPECT_EQ(character_key_word('='), 0x0D3D);
    EXPECT_EQ(character_key_word('{'), 0x1A7B);
}

struct SpellingCase {
    std::string after_brace;
    KeyWord key;
};

TEST(Scanner, SpellingsThatReachTheSameName)
{
    // Blanks, underscores, TABs and line ends fall away before the lookup and small letters are
    // raised. F1 must not be taken for the start of F10, and {} names the brace itself.
    const SpellingCase rows[] = {
        {"ctrl a}", 0x1E01},   {"Ctrl_A}", 0x1E01},       {"C T R L A}", 0x1E01},
        {"CTRL\r\nA}", 0x1E01}, {"CTRL-}", 0x0C1F},        {"F 1 0}", 0x4400},
        {"F1}", 0x3B00},       {"{}", 0x1A7B},            {" { }", 0x1A7B},
        {"ECHO}", 0x7200},     {"CTRLPRINTSCREEN}", 0x7200}, {"CR}", 0x1C0D},
        {"enter}", 0x1C0D},    {"Return}", 0x1C0D},       {"BEEP}", 0x0007},
        {"LINEFEED}", 0x000A}, {"CTRLCURSORRIGHT}", 0x7400}, {"alt\tf10}", 0x7100},
    };
    for (const SpellingCase& row : rows) {
        Source run("");
        EXPECT_EQ(scan(row.after_brace, run), row.key) << row.after_brace;
        EXPECT_EQ(run.errors(), 0);
    }
    Source split("");
    scan("CTRL\r\nA}", split);
    // A line end inside a name is dropped from the name but still counted, so later reports give
    // the right line.
    EXPECT_EQ(split.c->reader.line, 2);
}

struct FailureCase {
    const char* name;
    std::string after_brace;
    int fail_read;  // -1: none
    uint8_t error;
    std::string text;  // the expression text left for the report
    std::string rest;  // what the reader delivers after the failure (text mode)
};

class ScannerFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(ScannerFailures, SetAndCountTheErrorAndKeepTheText)
{
    const FailureCase& row = GetParam();
    Source run("");
    run.io.fail_read = row.fail_read;
    // Zero is the failure return; the reason is in diagnostics.error, and printing it is left to
    // the caller.
    EXPECT_EQ(scan(row.after_brace, run), 0);
    EXPECT_EQ(run.c->diagnostics.error, row.error);
    EXPECT_EQ(run.errors(), 1);
    EXPECT_EQ(run.c->scanner.expression_text, row.text);
    EXPECT_EQ(run.io.console, "");  // the scanner prints nothing
    std::string rest;
    // Stops at the first value that is no character. The assignment sits in the condition so that
    // the mark itself is not added to the text.
    for (uint16_t ch; (ch = next_character(*run.c, ReadMode::text)) < end_of_file_mark;) rest += char(ch);
    if (row.fail_read < 0) {
        EXPECT_EQ(rest, row.rest);
    }
}

// The sixteenth character kept ends the scan at once: "abcdefghijklmnopq}" fails with p, and "q}"
// is still to come. CTRLCURSORRIGHT has fifteen, so it fits, and one more letter breaks it. In the
// last row 250 blanks and ABCDE make 255 characters; F is the 256th, whose read fails, so it is
// missing from the text.
INSTANTIATE_TEST_SUITE_P(Rows, ScannerFailures, testing::Values(
    FailureCase{"unknown", "XYZ}", -1, error_key_not_found, "XYZ", ""},
    FailureCase{"empty_name", "}", -1, error_key_not_found, "", ""},
    FailureCase{"no_abbreviation", "CTRL}", -1, error_key_not_found, "CTRL", ""},
    FailureCase{"ctrl_minus_a", "CTRL-A}", -1, error_key_not_found, "CTRL-A", ""},
    FailureCase{"nested_brace_is_a_character", "START{STOP}", -1, error_key_not_found, "START{STOP", ""},
    FailureCase{"sixteen_characters", "abcdefghijklmnopq}", -1, error_not_closed, "ABCDEFGHIJKLMNOP", "q}"},
    FailureCase{"sixteen_after_folding", "ctrl cursor right x", -1, error_not_closed, "CTRLCURSORRIGHTX", ""},
    FailureCase{"end_of_file", "CTRL", -1, error_end_of_file, "CTRL", ""},
    FailureCase{"end_of_file_at_once", "", -1, error_end_of_file, "", ""},
    FailureCase{"read_fails_and_the_due_character_is_lost", std::string(250, ' ') + "ABCDEF}", 1,
                error_reading_source, "ABCDE", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scanner, DamagedTableIsAnInternalError)
{
    Source run("");
    // The lookup is called directly with a text set by hand, so nothing is read from the source.
    // F1 does not match the sound first group, which makes the search go on to the damaged one.
    std::strcpy(run.c->scanner.expression_text, "F1");
    // A group of one F2, then a group of names 16 bytes long.
    uint8_t damaged[40] = {2, 0, 3, 'F', '2', 58, 16, 0, 17};
    std::memset(damaged + 9, 'X', 16);
    damaged[39] = 0xFF;
    EXPECT_EQ(look_up_expression_key(*run.c, damaged), 0);
    EXPECT_EQ(run.c->diagnostics.error, error_internal);
    // The check number tells which test of the table failed, apart from the general internal error
    // code.
    EXPECT_EQ(run.c->diagnostics.internal_check, check_table_name);
    EXPECT_EQ(run.errors(), 1);

    // A fifteen-character name is sound.
    uint8_t sound[] = {15, 0, 16, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 57, 0xFF};
    std::strcpy(run.c->scanner.expression_text, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(look_up_expression_key(*run.c, sound), 0x3B00);
}

}  // namespace
