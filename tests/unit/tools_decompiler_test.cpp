// The way back from data files to sources: names read backwards from the
// compiler's tables, files the compiler could not have written refused with
// the fault and its offset, and compile(decompile(data)) == data for
// generated data files and for every generated source that compiles.
#include <gtest/gtest.h>
#include <random>
#include <set>
#include "compiler/vocabulary.hpp"
#include "compiler/vocabulary_listing.hpp"
#include "tests/support/data_file_bytes.hpp"
#include "tools/data_listing.hpp"
#include "tools/decompiler.hpp"
#include "tools/key_names.hpp"
#include "compiler/memory_compile.hpp"

namespace {

using namespace keyquill::tools;
using keyquill::compiler::compile_in_memory;
using keyquill::compiler::MemoryCompile;
using keyquill::KeyWord;
using test_support::data_file;

// An empty text stands for a key word that no name or character can spell, as the last three rows
// expect.
struct KeystrokeCase {
    const char* name;
    KeyWord key;
    std::string text;
};

class Keystrokes : public testing::TestWithParam<KeystrokeCase> {};

TEST_P(Keystrokes, Text)
{
    EXPECT_EQ(keystroke_text(GetParam().key), GetParam().text);
}

// The low byte of a key word is its character, the high byte its scan code, and the whole word
// decides the text: 1E61h is "a", but 1F61h, the same letter under another scan code, gives
// nothing. Likewise 0007h and 2207h share the character 07h and still get different names. An
// opening brace would start a name, so it is written as the name {{}.
INSTANTIATE_TEST_SUITE_P(Rows, Keystrokes, testing::Values(
    KeystrokeCase{"small_letter", 0x1E61, "a"},
    KeystrokeCase{"capital_letter", 0x1E41, "A"},
    KeystrokeCase{"blank", 0x3920, " "},
    KeystrokeCase{"closing_brace", 0x1B7D, "}"},
    KeystrokeCase{"opening_brace_is_a_name", 0x1A7B, "{{}"},
    KeystrokeCase{"keypad_slash_is_the_slash", 0x352F, "/"},
    KeystrokeCase{"keypad_digit_has_its_own_name", 0x4F31, "{NUMERIC1}"},
    KeystrokeCase{"enter_by_its_everyday_alias", 0x1C0D, "{ENTER}"},
    KeystrokeCase{"beep_by_bell", 0x0007, "{BELL}"},
    KeystrokeCase{"ctrl_g_is_not_beep", 0x2207, "{CTRLG}"},
    KeystrokeCase{"alt127", 0x007F, "{ALT127}"},
    KeystrokeCase{"character_1ch_as_itself", 0x001C, "\x1C"},
    KeystrokeCase{"extended_character_as_itself", 0x00E9, "\xE9"},
    KeystrokeCase{"letter_on_a_foreign_key", 0x1F61, ""},
    KeystrokeCase{"definable_but_unnamed", 0x3B01, ""},
    KeystrokeCase{"directive_code", 0xFD00, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The fault is compared as a whole, so a row fixes both the wording and the offset, in decimal and
// in hex.
struct RefusalCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string fault;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheFaultAndItsOffset)
{
    const RefusalCase& row = GetParam();
    ViewReading reading = read_data_file_view(row.bytes.data(), row.bytes.size());
    // The fault text is only worth comparing once the reading has failed, so a file accepted by
    // mistake ends the test here.
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(fault_text(reading), row.fault);
}

// The offsets follow from the layout: one byte for Break, the toggle word at 1, then for each
// macro its key word, its body words and a zero word, low byte first. With a first macro of one
// keystroke, its key lies at 3, the keystroke at 5, the terminator at 7 and the next macro's key
// at 9. The size is therefore odd, and a missing last terminator is reported at the end of the
// file, 15 for the 15 bytes here.
INSTANTIATE_TEST_SUITE_P(Rows, Refusals, testing::Values(
    RefusalCase{"even_size", {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00, 0x00},
                "size at offset 0 (0000h)"},
    RefusalCase{"last_macro_unterminated",
                {0x00, 0xFF, 0xFF, 0x00, 0x3B, 0x61, 0x1E, 0x00, 0x00, 0x00, 0x3C, 0x61, 0x1E, 0x62, 0x30},
                "declaration without terminator at offset 15 (000Fh)"},
    RefusalCase{"directive_in_a_body", data_file(0, 0xFFFF, {{0x3B00, 0x1E61, 0xFE00}}),
                "directive code at offset 7 (0007h)"},
    RefusalCase{"unnamed_toggle", data_file(0, 0x3B01, {{0x3B00, 0x1E61}}),
                "toggle key word 3B01h that no expression key yields at offset 1 (0001h)"},
    RefusalCase{"unnamed_macro_key", data_file(1, 0xFFFF, {{0x3B00, 0x1E61}, {0x0001, 0x1E61}}),
                "macro key word 0001h that no expression key yields at offset 9 (0009h)"},
    RefusalCase{"unnamed_keystroke", data_file(0, 0xFFFF, {{0x3B00, 0x1E61, 0x1E62}}),
                "key word 1E62h that no expression key yields at offset 7 (0007h)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Callers keep the bytes in a named vector for as long as they use the reading, rather than
// passing a temporary.
ViewReading view_of(const std::vector<uint8_t>& bytes)
{
    return read_data_file_view(bytes.data(), bytes.size());
}

// The round trip itself, with what went wrong in the message.
void expect_round_trip(const std::vector<uint8_t>& bytes)
{
    ViewReading reading = view_of(bytes);
    // A failed ASSERT returns from this helper only, not from the test that called it, so the
    // loops below check HasFatalFailure after each call.
    ASSERT_TRUE(reading.ok()) << fault_text(reading);
    std::string source = source_text(reading.view);
    MemoryCompile again = compile_in_memory(source);
    // The data is compared only after a clean compile; otherwise the console output and the source
    // explain the failure better than differing bytes would.
    ASSERT_TRUE(again.clean) << again.console << "\n" << source;
    ASSERT_EQ(again.data, bytes) << source;
}

TEST(Decompiler, WritesTheSettingsAndEachMacroInOrder)
{
    // {BREAK}={OFF}, toggle ALTF10, CTRLA plays "d{" ENTER; F1 plays a TAB's keystroke.
    std::vector<uint8_t> bytes = data_file(1, 0x7100, {{0x1E01, 0x2064, 0x1A7B, 0x1C0D}, {0x3B00, 0x0F09}});
    ViewReading reading = view_of(bytes);
    ASSERT_TRUE(reading.ok()) << fault_text(reading);
    // The leading byte 1 becomes {BREAK}={OFF}, and 0F09h must come out as the name {TAB}, not as
    // a raw tab character.
    EXPECT_EQ(source_text(reading.view),
              "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n"
              "{KEY}{CTRLA}\r\n{START}d{{}{ENTER}{STOP}\r\n"
              "{KEY}{F1}\r\n{START}{TAB}{STOP}\r\n");
    expect_round_trip(bytes);
}

TEST(Decompiler, SpreadsALongBodyOverLinesThatStoreNothing)
{
    std::vector<KeyWord> macro{0x3B00};
    // Every tenth key word is a blank, at i = 9, 19 and so on, and the rest are "a". The 7100h
    // after the loop ends the body with a name of several characters, {ALTF10}.
    for (int i = 0; i < 200; ++i) macro.push_back(i % 10 == 9 ? 0x3920 : 0x1E61);
    macro.push_back(0x7100);
    std::vector<uint8_t> bytes = data_file(0, 0xFFFF, {macro});
    std::string source = source_text(view_of(bytes).view);
    size_t longest = 0;
    // Measures each line without its CR LF; the search resumes two characters on, past the pair.
    for (size_t at = 0, end; (end = source.find("\r\n", at)) != std::string::npos; at = end + 2)
        longest = std::max(longest, end - at);
    // The closing {STOP} may follow a line that is already full, so the limit allows for its six
    // characters.
    EXPECT_LE(longest, body_line_width + std::string("{STOP}").size());
    // Unspread, a file with one macro takes at most four lines: Break, toggle key, macro key and
    // body. More than four means that the body really was broken up.
    EXPECT_GT(std::count(source.begin(), source.end(), '\n'), 4);
    expect_round_trip(bytes);
}

TEST(Decompiler, AcceptsEveryNameAndCharacterTheCompilerYields)
{
    // Each non-directive expression key and each body character once, on a
    // macro of its own kind; each definable key as a macro key once.
    std::vector<KeyWord> body{0x3B00};
    std::vector<std::vector<KeyWord>> macros;
    for (uint8_t i = 0; i < keyquill::compiler::expression_key_count; ++i) {
        auto entry = keyquill::compiler::expression_key_entry(i);
        // A directive's code is refused inside a body, as the FE00h row above shows, so it cannot
        // take part.
        if (entry.directive) continue;
        body.push_back(entry.key_word);
    }
    // 7Fh is skipped as a character because 007Fh is written by name, {ALT127}.
    for (int c = 0x1C; c <= 0xFE; ++c)
        if (c != 0x7F) body.push_back(keyquill::compiler::character_key_word(uint8_t(c)));
    macros.push_back(body);
    std::set<KeyWord> keys;
    for (uint8_t i = 0; i < keyquill::compiler::expression_key_count; ++i) {
        auto entry = keyquill::compiler::expression_key_entry(i);
        // Several names can share one key word, and a repeated macro key is a fault, so the set
        // lets each word through once. The insertion comes last in the condition, so that only
        // words which pass the other tests are counted in keys.
        if (entry.macro_definable && entry.key_word != 0x3B00 && keys.insert(entry.key_word).second)
            macros.push_back({entry.key_word, 0x1E61});
    }
    EXPECT_EQ(keys.size(), 129u);  // 130 definable keys, F1 has the first macro
    expect_round_trip(data_file(0, 0xFFFF, macros));
}

TEST(Listing, ShowsTheSettingsAndEachMacrosKeyWordsAndBody)
{
    std::vector<uint8_t> bytes = data_file(0, 0x7100, {{0x3B00, 0x2064, 0x1769, 0x1372, 0x1C0D}, {0x7200, 0x00E9}});
    // Words counts the body alone, without the key word or the terminator: "d", "i", "r" and ENTER
    // make 4. A character such as E9h, which the source holds as itself, is shown here in hex.
    EXPECT_EQ(listing_text(view_of(bytes).view),
              "Break:       on (Ctrl-Break stops a playing macro)\n"
              "Toggle key:  {ALTF10}\n"
              "Macros:      2\n"
              "\n"
              "Key     Words  Body\n"
              "{F1}        4  dir{ENTER}\n"
              "{ECHO}      1  <E9h>\n");
}

// Generators of the two property tests, from one seeded engine each.
struct Vocabulary {
    std::vector<KeyWord> definable;     // each macro definable key word once
    std::vector<KeyWord> keystrokes;    // every key word a body can hold
    std::vector<std::string> names;     // every non-directive name
    Vocabulary()
    {
        std::set<KeyWord> seen;
        for (uint8_t i = 0; i < keyquill::compiler::expression_key_count; ++i) {
            auto entry = keyquill::compiler::expression_key_entry(i);
            if (entry.directive) continue;
            // The name is kept even when its key word was seen before, so that generated sources
            // use aliases too, while the two word lists stay free of duplicates.
            names.push_back(entry.name);
            if (seen.insert(entry.key_word).second) {
                keystrokes.push_back(entry.key_word);
                if (entry.macro_definable) definable.push_back(entry.key_word);
            }
        }
        for (int c = 0x1C; c <= 0xFE; ++c) {
            KeyWord word = keyquill::compiler::character_key_word(uint8_t(c));
            // The set is shared with the loop above, so a character whose key word a name already
            // yields is not added again.
            if (c != 0x7F && seen.insert(word).second) keystrokes.push_back(word);
        }
    }
};

const Vocabulary& vocabulary()
{
    // Built on the first call and then shared; the generators only read it and copy what they need
    // to change.
    static const Vocabulary v;
    return v;
}

std::vector<uint8_t> generated_data_file(std::mt19937& random)
{
    const Vocabulary& v = vocabulary();
    // Yields 0 to n - 1; n must not be 0.
    auto pick = [&](size_t n) { return size_t(random() % n); };
    std::vector<KeyWord> keys = v.definable;
    // After the shuffle, taking keys from the front gives distinct macro keys in random order.
    std::shuffle(keys.begin(), keys.end(), random);
    KeyWord toggle = pick(2) ? keys.back() : KeyWord(0xFFFF);
    // The toggle key leaves the list so that no macro can be put on it. FFFFh stands for no toggle
    // key.
    if (toggle != 0xFFFF) keys.pop_back();
    // Seven files in eight get 1 to 6 macros, the rest anything up to one for each remaining key.
    // The count cannot exceed keys.size(), which keeps keys[m] in range.
    size_t count = 1 + (pick(8) ? pick(6) : pick(keys.size()));
    std::vector<std::vector<KeyWord>> macros;
    for (size_t m = 0; m < count; ++m) {
        std::vector<KeyWord> macro{keys[m]};
        // Starting from 1 rules out an empty body. About one body in ten may run to 300 key words,
        // long enough to be spread over several lines.
        size_t length = 1 + (pick(10) ? pick(12) : pick(300));
        for (size_t k = 0; k < length; ++k) macro.push_back(v.keystrokes[pick(v.keystrokes.size())]);
        macros.push_back(macro);
    }
    return data_file(uint8_t(pick(2)), toggle, macros);
}

TEST(RoundTrip, GeneratedDataFilesCompileBackByteForByte)
{
    // The fixed seed repeats the same sequence on each run, so the number in the trace is enough
    // to find a failing file again.
    std::mt19937 random(13);
    for (int i = 0; i < 1500; ++i) {
        std::vector<uint8_t> bytes = generated_data_file(random);
        SCOPED_TRACE("data file " + std::to_string(i));
        expect_round_trip(bytes);
        if (HasFatalFailure()) return;
    }
}

// A name as a person might write it: any case, blanks and underscores.
std::string written_name(const std::string& name, std::mt19937& random)
{
    std::string text = "{";
    for (char c : name) {
        if (random() % 6 == 0) text += random() % 2 ? " " : "_";
        // Adding 20h turns a capital into its small letter, 41h to 61h; digits and signs stay as
        // they are. ENTER may thus become {eN_TeR}, which has to name the same key.
        text += c >= 'A' && c <= 'Z' && random() % 2 ? char(c + 0x20) : c;
    }
    return text + "}";
}

// Sources in the language, with comments, spread bodies, TABs and now and
// then a fault (an unknown name, a repeated key, a directive in a body).
std::string generated_source(std::mt19937& random)
{
    const Vocabulary& v = vocabulary();
    auto pick = [&](size_t n) { return size_t(random() % n); };
    auto comment = [&] { return pick(3) ? std::string(" comment = text\r\n") : std::string("\r\n"); };
    std::string source = pick(4) ? "" : "a first line of comment\r\n";
    source += written_name("BREAK", random) + (pick(2) ? "=" : " ") + written_name(pick(2) ? "ON" : "OFF", random);
    source += comment();
    // Any non-directive name may be drawn, including one that cannot be defined as a key, so this
    // line can itself be a fault.
    if (pick(2)) source += "{MACROTOGGLE}=" + written_name(v.names[pick(v.names.size())], random) + comment();
    size_t count = 1 + pick(6);
    for (size_t m = 0; m < count; ++m) {
        // Keys are drawn independently for each macro, which is how a repeated key comes about.
        source += "{KEY}" + written_name(v.names[pick(v.names.size())], random) + comment() + "{START}";
        size_t length = 1 + pick(20);
        for (size_t k = 0; k < length; ++k) {
            switch (pick(8)) {
            case 0: source += written_name(v.names[pick(v.names.size())], random); break;
            case 1: source += pick(2) ? "\r\n" : "\t"; break;
            // Covers 1Ch to FFh, both included, one past the last character that the vocabulary
            // collects.
            case 2: source += char(0x1C + pick(0xFF - 0x1C + 1)); break;
            // Deliberate faults must stay rare, because one is enough to spoil a whole source:
            // this case comes up once in 8 steps and adds something once in 20 of those, about 1
            // step in 160.
            case 3: if (pick(20) == 0) source += pick(2) ? "{NOSUCHKEY}" : "{BREAK}"; break;
            default: source += char(0x20 + pick(0x5F)); break;  // printable, "{" now and then
            }
        }
        source += "{STOP}" + comment();
    }
    return source;
}

TEST(RoundTrip, GeneratedSourcesThatCompileDecompileToTheSameBytes)
{
    std::mt19937 random(13);
    int clean = 0;
    const int sources = 3000;
    for (int i = 0; i < sources; ++i) {
        std::string source = generated_source(random);
        MemoryCompile first = compile_in_memory(source);
        // A source with a fault has no data file to bring back, so it is passed over and not
        // counted.
        if (!first.clean) continue;
        ++clean;
        SCOPED_TRACE("source " + std::to_string(i) + ":\n" + source);
        expect_round_trip(first.data);
        if (HasFatalFailure()) return;
    }
    // Faults are there to be passed over; most sources must still compile.
    EXPECT_GT(clean, sources / 4);
    std::printf("round trip: %d of %d generated sources compiled and came back\n", clean, sources);
}

}  // namespace
