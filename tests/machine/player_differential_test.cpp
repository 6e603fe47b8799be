// The C++ keyboard filter as the executable reference of the shipped one:
// the same request scripts run through KeyboardFilter on the host and
// through MACRO.COM on the emulated PC, and every request must show the
// same: EAX, ZF for checks (the caller's flags otherwise), the other
// registers kept, what reached the previous handler and with which
// function, the 1Bh vector and the saved one, the state flags and the
// playback cursor, and the Ctrl-Breaks passed on.
//
// Scripts: the rows of the filter's unit and machine tests, rows over
// hand-made data files, then generated ones. KEYQUILL_DIFF_SCRIPTS,
// KEYQUILL_DIFF_SEED and KEYQUILL_DIFF_FIRST choose how many (split among
// four shards), from which seed and from which script number on; a
// mismatch prints all three for its script. A longer run, one process per
// shard (0 to 3), with these set:
//   KEYQUILL_DIFF_SEED=7 KEYQUILL_DIFF_SCRIPTS=160000
//   build/tests/machine/machine_player_differential_test --gtest_filter='*Generated*/shard_2'
// KEYQUILL_DIFF_HANDMADE sets how many generated scripts run over each
// hand-made data file (from the same seed):
//   KEYQUILL_DIFF_HANDMADE=5000 build/tests/machine/machine_player_differential_test --gtest_filter='HandMade.*'
#include <cctype>
#include <string>
#include <gtest/gtest.h>
#include "generated_shards.hpp"
#include "player_pc.hpp"
#include "script_generator.hpp"
#include "tests/support/stored_keys.hpp"

// libunicorn keeps some translation-block bookkeeping when code is written
// over translated code (each interrupt() call writes its caller stub).

namespace {

using namespace differential;
using namespace differential::keys;
using test_support::data_file;

std::string steps_text(const Trace& trace, size_t upto)
{
    std::string s;
    for (size_t i = 0; i < trace.size() && i <= upto; ++i) s += "\n    " + std::to_string(i) + ": " + text(trace[i]);
    return s;
}

size_t first_difference(const Trace& a, const Trace& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

struct Comparison {
    std::string why;  // empty when the PC agrees with the model
    Trace pc;
};

// With a Ctrl-Break in the script the PC's run must be one the model gives
// for a break at some point from that request on (or none, when it never
// comes), since the PC counts instructions and the model its own steps.
Comparison compare(const Script& script)
{
    PlayerPc pc(script);
    if (!pc.trouble().empty()) return {"the player did not stay resident: " + pc.trouble(), {}};
    const BreakVectors vectors = pc.vectors();
    Comparison c{"", pc.run(script)};
    const ModelRun plain = FilterModel::run(script, vectors);
    if (plain.outside_region) c.why = "the model read outside the declaration region in\n" + text(script) + "\n";
    std::vector<long> candidates{0};
    for (size_t i = 0; i < script.requests.size(); ++i) {
        if (!script.requests[i].break_after || i >= plain.steps_before.size()) continue;
        for (long at = plain.steps_before[i] + 1; at <= plain.steps; ++at) candidates.push_back(at);
    }
    Trace closest;
    size_t agree = 0;
    for (long at : candidates) {
        const ModelRun model = at ? FilterModel::run(script, vectors, at) : plain;
        if (model.trace == c.pc) return c;
        const size_t n = first_difference(model.trace, c.pc);
        if (closest.empty() || n > agree) closest = model.trace, agree = n;
    }
    c.why += "request " + std::to_string(agree) + " differs" + (candidates.size() > 1 ? " (closest break point)" : "") +
             "\n  PC:" + steps_text(c.pc, agree) + "\n  model:" + steps_text(closest, agree) + "\n  script:\n" +
             text(script);
    return c;
}

// The rows: keys typed before the first request, then the functions asked.
struct Row {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint16_t> typed;
    std::vector<uint8_t> functions;
    Switches switches{};
    bool bios_answers_0_as_10h = false;
};

Script script_of(const Row& row)
{
    Script s{row.file, row.switches, {}, row.bios_answers_0_as_10h};
    for (uint8_t f : row.functions) s.requests.push_back({.ax = uint16_t(f << 8 | 0x5A)});
    s.requests.at(0).typed = row.typed;
    return s;
}

// F1 plays x, y; F2 plays F1 and the toggle key as plain keys; Alt-F10 toggles.
const std::vector<uint8_t> xy_file = data_file(0, ALT_F10, {{F1, X, Y}, {F2, F1, ALT_F10}});
// Up plays x, y; Enter plays x; Ctrl-Enter plays y; F1 plays x, y; Alt-F10 toggles.
const std::vector<uint8_t> grey_file = data_file(0, ALT_F10, {{UP, X, Y}, {ENTER, X}, {CTRL_ENTER, Y}, {F1, X, Y}});
constexpr Switches with_e{.enhanced = true};

std::vector<uint8_t> without_last_terminator(std::vector<uint8_t> file)
{
    file.erase(file.end() - 2, file.end());
    return file;
}

// ---------------------------------------------------------------- hand-made data files
// Files the compiler would not write but the player loads. They pin what a
// faster lookup (say, a map of the scan codes that begin a declaration)
// must leave as it was: which declaration a key finds, and that keys that
// start nothing, or only share a scan code with a declared key, come back.

// The biggest data files, `size` bytes (65,533, or 65,535, the largest):
// thousands of declarations of scan codes 55h-70h and 72h-84h with ASCII
// 00h-0Dh, each key many times over (the first wins); Alt-F10, the toggle,
// declared in the middle; two keys declared once near the end (841Bh, and
// F81Bh, which only 10h gives); F1 last, its words a macro key, the toggle
// and a late key. Ctrl-A's scan code begins nothing, F1's with ASCII 01h
// and 55h with 0Fh begin declarations of other keys.
constexpr uint16_t LATE = 0x841B, LATE_10H = 0xF81B, FIRST = 0x5500;
std::vector<uint8_t> biggest_file(size_t size)
{
    std::vector<uint16_t> scans;
    for (uint16_t c = 0x55; c <= 0x84; ++c)
        if (c != 0x71) scans.push_back(c);
    const std::vector<std::vector<uint16_t>> last{{LATE_10H, Y}, {LATE, Y}, {F1, FIRST, ALT_F10, LATE}};
    const size_t region = size - 3, fill = region - 22 - 6;  // less the last three and the toggle's
    std::vector<std::vector<uint16_t>> macros;
    for (size_t i = 0; i < fill / 6; ++i) {
        macros.push_back({uint16_t(scans[i % scans.size()] << 8 | (i / scans.size()) % 14), X});
        if (i == fill / 12) macros.push_back({ALT_F10, X});
    }
    macros.front().insert(macros.front().end(), fill % 6 / 2, X);
    macros.insert(macros.end(), last.begin(), last.end());
    return data_file(0, ALT_F10, macros);
}
const std::vector<uint8_t> file_65533 = biggest_file(65533), file_65535 = biggest_file(65535);
const std::vector<uint16_t> biggest_keys{F1, FIRST, 0x5601, LATE, LATE_10H, 0x550F, 0x3B01, CTRL_A, ALT_F10, A};

// The same key declared again and again: only the first counts, an empty
// one included.
const std::vector<uint8_t> duplicates_file =
    data_file(0, ALT_F10, {{F1, X}, {F2}, {F1, Y, Y}, {F2, X, X}, {F1}, {UP, Y}, {F1, X, Y}, {UP, X}});
// Declarations whose later words are macro keys, the toggle and Ctrl-A,
// which begins a declaration of its own: all plain keys when played.
const std::vector<uint8_t> later_words_file =
    data_file(0, ALT_F10, {{F1, F2, CTRL_A, ALT_F10}, {F2, F1, X}, {CTRL_A, F2, UP}, {UP, ALT_F10, ALT_F10}});
// The toggle key declared as a macro, first and later; F2 plays it.
const std::vector<uint8_t> toggle_declared_file = data_file(0, F1, {{F1, X}, {F2, F1, Y}, {UP, X}, {F1, Y}});
// Words that only share a scan code or an ASCII code with a declared key.
const std::vector<uint8_t> near_keys_file = data_file(0, NONE, {{F1, X}, {CTRL_A, Y}, {0x3B1B, Y, X}});
const std::vector<uint16_t> near_keys{0x3B01, 0x3B1B, 0x3B1A, 0x1E00, 0x1F01, 0x0001, 0x3C00, F1, CTRL_A};
// No 0 word at all: only the first word begins a declaration.
const std::vector<uint8_t> bare_words_file{0, 0xFF, 0xFF, 0x00, 0x3B, 0x78, 0x2D, 0x00, 0x3C, 0x79, 0x15, 0x01, 0x1E};
// The last declaration lacks its 0 word: its macro plays to the region's end.
const std::vector<uint8_t> open_end_file = without_last_terminator(data_file(0, ALT_F10, {{F2, X}, {F1, X, Y, F2}}));

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::string row_name(const testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
    return name;
}

class Rows : public testing::TestWithParam<Row> {};

TEST_P(Rows, PlayerAgreesWithTheModel)
{
    const std::string why = compare(script_of(GetParam())).why;
    if (!why.empty()) ADD_FAILURE() << GetParam().name << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(Filter, Rows, testing::Values(
    Row{"ordinary key", xy_file, {A}, {0}},
    Row{"macro plays one word per read, then a real key", xy_file, {F1, A}, {0, 0, 0, 0}},
    Row{"check then read", xy_file, {F1, A}, {0, 1, 1, 0, 0}},
    Row{"a check that meets the end passes the check on", xy_file, {F1, A}, {0, 0, 1, 0}},
    Row{"toggle is consumed; off delivers the macro key itself", xy_file, {ALT_F10, F1}, {0}},
    Row{"toggle twice changes nothing", xy_file, {ALT_F10, ALT_F10, F1}, {0}},
    Row{"off, then on again, plays", xy_file, {ALT_F10, F1, ALT_F10, F1}, {0, 0}},
    Row{"toggle alone leaves the read waiting", xy_file, {ALT_F10}, {0}},
    Row{"macro words are plain keys", xy_file, {F2, A}, {0, 0, 0}},
    Row{"a macro key typed during playback waits its turn", xy_file, {F1, F1}, {0, 0, 0, 0}},
    Row{"an undeclared control key is delivered", xy_file, {CTRL_A}, {0}},
    Row{"check while no macro plays is passed on", xy_file, {F1}, {1, 0}},
    Row{"functions 2, 10h, 11h, 5 pass in ready", xy_file, {F1}, {2, 0x10, 0x11, 5}},
    Row{"functions 2, 10h, 11h pass during playback", xy_file, {F1}, {0, 2, 0x10, 0x11, 0}},
    Row{"functions 2, 10h, 11h pass in off", xy_file, {ALT_F10, A}, {0, 2, 0x10, 0x11}},
    Row{"a key word of 0 is returned", xy_file, {0x0000}, {0}},
    Row{"keys of ASCII 1Ch or more are never looked up", data_file(0, NONE, {{A, X}, {0x1C1C, X}, {ENTER, X}}),
        {A, 0x1C1C, ENTER}, {0, 0, 0}},
    Row{"the first of two declarations plays", data_file(0, NONE, {{F1, X}, {F1, Y}}), {F1}, {0}},
    Row{"a key both toggle and macro only toggles", data_file(0, F1, {{F1, X}}), {F1, A}, {0}},
    Row{"an empty macro consumes its key", data_file(0, NONE, {{F1}, {F2, X}}), {F1, A, F2, A}, {0, 0, 0}},
    Row{"a 3-byte file has only its toggle", data_file(0, ALT_F10, {}), {F1, ALT_F10, CTRL_A}, {0, 0}},
    Row{"playback ends at the region's end", without_last_terminator(data_file(0, NONE, {{F1, X, Y}})),
        {F2, F1, A}, {0, 0, 1, 0, 1, 0}},
    Row{"an unterminated declaration stops the lookup", without_last_terminator(data_file(0, NONE, {{F2, X, Y, Y, Y}})),
        {F1}, {0}},
    Row{"break off: the vector is saved but left alone", data_file(1, ALT_F10, {{F1, X}}), {F1, A}, {0, 0}},
    Row{"the contract steps", data_file(0, ALT_F10, {{F1, X, Y}}), {A, F1, ALT_F10, F1, ALT_F10, 0x3062},
        {0, 0, 1, 0, 1, 0, 2, 0}},
    Row{"break on: the handler in the vector per macro", data_file(0, NONE, {{F1, X}}), {F1, A, F1, 0x3062},
        {0, 0, 0, 0}},
    Row{"break off: never in the vector", data_file(1, NONE, {{F1, X}}), {F1, A, F1, 0x3062}, {0, 0, 0, 0}},
    // the enhanced-keyboard switch, and the same requests without it
    Row{"E: a 10h read of grey Up plays Up's macro", grey_file, {GREY_UP, A}, {0x10, 0x10, 0x10}, with_e},
    Row{"no E: a 10h read of grey Up is passed on", grey_file, {GREY_UP, A}, {0x10, 0x10}},
    Row{"E: 11h checks during playback, one meeting the end passed on", grey_file, {F1, A},
        {0x10, 0x11, 0x11, 0x10, 0x11, 0x10}, with_e},
    Row{"no E: 10h and 11h pass in every state", xy_file, {F1, F1, A, ALT_F10, CTRL_A, F1, F1},
        {0x10, 0, 0x11, 0x10, 0x11, 0, 0, 0x10, 0x11, 0}},
    Row{"E: keys that start nothing come back as 10h gave them", grey_file,
        {GREY_DOWN, KEYPAD_SLASH, F11, ALT_ESC, 0x00E0, CTRL_A, 0x0000}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
        with_e},
    // changed forms whose scan code is in the key map but whose words
    // match nothing, then the same keys over declarations they do match
    Row{"E: changed forms that match nothing come back as 10h gave them",
        data_file(0, ALT_F10, {{0x1C01, X}, {0x4801, Y}, {0xE001, A}}),
        {0xE000, 0xE00D, 0xE00A, 0xE048, 0x00E0, 0xE0E0, A}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, with_e},
    Row{"E: changed forms over Enter, Ctrl-Enter and Up", grey_file,
        {0xE000, 0xE00D, 0xE00A, 0xE048, 0x00E0, 0xE0E0, A},
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, with_e},
    Row{"E: the keypad's Enter and Ctrl-Enter play Enter's and Ctrl-Enter's", grey_file,
        {KEYPAD_ENTER, KEYPAD_CTRL_ENTER, A}, {0x10, 0x10, 0x10}, with_e},
    Row{"function 0 plays grey Up and the keypad's Enter, skips F11", grey_file,
        {F11, GREY_UP, ALT_ESC, KEYPAD_ENTER, A}, {0, 0, 0, 0, 0}},
    Row{"E: off, grey Up and the keypad's Enter come back as read", grey_file,
        {ALT_F10, GREY_UP, KEYPAD_ENTER, ALT_F10, GREY_UP}, {0x10, 0x10, 0x10}, with_e},
    Row{"E: the toggle read with 10h; the next key with 10h", data_file(0, UP, {{F1, X}}), {GREY_UP, F1, A, UP, F1},
        {0x10, 0x10, 0x10}, with_e},
    Row{"E: 0, 1, 10h and 11h mix during playback", grey_file, {F1, A}, {0x10, 0x01, 0x00, 0x11, 0x10}, with_e},
    Row{"E: 2, 5 and 12h pass during playback", grey_file, {F1, A}, {0x10, 0x02, 0x12, 0x05, 0x10, 0x10}, with_e},
    Row{"older BIOS: function 0 gives grey Up with E0h, looked up as it is", grey_file, {GREY_UP, GREY_UP}, {0, 0x10},
        with_e, true}),
    row_name);

INSTANTIATE_TEST_SUITE_P(HandMade, Rows, testing::Values(
    Row{"65,533 bytes: F1 found last, keys that begin nothing, the first declared",
        file_65533, {F1, CTRL_A, 0x3B01, 0x550F, FIRST, 0x5601, A}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    Row{"65,533 bytes: the toggle declared midway only toggles, late keys by 10h", file_65533,
        {ALT_F10, F1, ALT_F10, LATE_10H, LATE, A}, {0x10, 0x10, 0x11, 0x10, 0x11, 0x10, 0x10}, with_e},
    Row{"65,533 bytes: a key only 10h gives is skipped by 0", file_65533, {LATE_10H, LATE, A}, {0, 1, 0, 0}},
    Row{"65,535 bytes: F1 found last, keys that begin nothing, the first declared",
        file_65535, {F1, CTRL_A, 0x3B01, 0x550F, FIRST, 0x5601, A}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    Row{"65,535 bytes: late keys by 10h, checks over them", file_65535, {LATE_10H, LATE, ALT_F10, F1, A},
        {0x11, 0x10, 0x11, 0x10, 0x10, 0x11, 0x10, 0x10}, with_e},
    Row{"duplicates: the first declaration of each key plays", duplicates_file, {F1, F2, UP, A},
        {0, 0, 0, 0, 0}},
    Row{"duplicates: in off every declared key is itself", duplicates_file, {ALT_F10, F1, F2, UP}, {0, 0, 0}},
    Row{"later words: macro keys, the toggle and Ctrl-A are plain keys", later_words_file, {F1, F2, CTRL_A, UP, A},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    Row{"toggle declared: it toggles, F2 plays it as a key", toggle_declared_file, {F1, UP, F1, F2, UP, A},
        {0, 0, 0, 0, 0, 0}},
    Row{"near keys: only whole words match", near_keys_file, near_keys, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    Row{"near keys by 10h", near_keys_file, near_keys, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
        with_e},
    Row{"no 0 word at all: only the first word begins a declaration", bare_words_file, {F2, CTRL_A, F1, A},
        {0, 0, 0, 0, 0, 0, 0, 0}},
    Row{"the last declaration open: it plays to the region's end", open_end_file, {F1, F2, A},
        {0, 0, 1, 0, 0, 0, 1, 0, 0}},
    Row{"3 bytes, no toggle: every key comes back", data_file(1, NONE, {}), {F1, ALT_F10, CTRL_A, A},
        {1, 0, 0, 0, 0}},
    Row{"3 bytes under /E", data_file(0, ALT_F10, {}), {GREY_UP, ALT_F10, F1, ALT_F10, A}, {0x10, 0x11, 0x10, 0x10},
        with_e}),
    row_name);

// Every key a real BIOS stores (stored_keys.hpp), typed at once, over
// macros on their function-0 forms and over words that only share their
// scan codes with those forms.
std::vector<uint8_t> form_macros_file(bool near)
{
    std::vector<std::vector<uint16_t>> macros;
    for (const auto& m : test_support::form_macros())
        macros.push_back({uint16_t(near ? m.form ^ 1 : m.form), m.played});
    return data_file(0, NONE, macros);
}
std::vector<uint16_t> stored_words()
{
    std::vector<uint16_t> words;
    for (const auto& k : test_support::stored_keys) words.push_back(k.stored);
    return words;
}
const std::vector<uint8_t> forms_file = form_macros_file(false), near_forms_file = form_macros_file(true);
const std::vector<uint16_t> stored = stored_words();
const std::vector<uint8_t> reads_10h(stored.size(), 0x10), reads_0(stored.size(), 0);

INSTANTIATE_TEST_SUITE_P(KeyForms, Rows, testing::Values(
    Row{"E: every stored key read with 10h, macros on their function-0 forms", forms_file, stored, reads_10h, with_e},
    Row{"E: every stored key read with 10h, near words declared", near_forms_file, stored, reads_10h, with_e},
    Row{"E: every stored key read with 0", forms_file, stored, reads_0, with_e},
    Row{"no E: every stored key read with 0", forms_file, stored, reads_0}),
    row_name);

// Figures: what one read costs over the 65,533-byte file, the previous
// handler's read included, for keys that begin nothing or only share a
// scan code (a whole scan without a map) and keys declared first and last.
TEST(HandMade, ReadCostOverTheBiggestFile)
{
    const std::pair<const char*, uint16_t> keys[] = {{"Ctrl-A (its scan code begins nothing)", CTRL_A},
                                                     {"3B01h (only its scan code is F1's)", 0x3B01},
                                                     {"the first declaration's key", FIRST},
                                                     {"F1 (the last declaration's key)", F1}};
    for (const auto& [what, key] : keys) {
        const Script s{file_65533, {}, {Request{.typed = {key}, .ax = 0x005A}}};
        PlayerPc pc(s);
        ASSERT_EQ(pc.trouble(), "");
        const uint64_t before = pc.instructions();
        pc.serve(s.requests[0]);
        const unsigned long long cost = pc.instructions() - before;
        EXPECT_EQ(compare(s).why, "") << what;
        printf("differential: 65,533-byte file, one read of %s: %llu instructions\n", what, cost);
    }
}

// Generated requests over each hand-made data file, a third of the keys
// typed its own.
TEST(HandMade, GeneratedScriptsAgree)
{
    const std::pair<const std::vector<uint8_t>*, std::vector<uint16_t>> files[] = {
        {&file_65533, biggest_keys},
        {&file_65535, biggest_keys},
        {&duplicates_file, {F1, F2, UP}},
        {&later_words_file, {F1, F2, CTRL_A, UP}},
        {&toggle_declared_file, {F1, F2, UP}},
        {&near_keys_file, near_keys},
        {&bare_words_file, {F1, F2, CTRL_A}},
        {&open_end_file, {F1, F2}}};
    ASSERT_EQ(file_65533.size(), 65533u);
    ASSERT_EQ(file_65535.size(), 65535u);
    const uint64_t seed = setting("KEYQUILL_DIFF_SEED", 20261224), per_file = setting("KEYQUILL_DIFF_HANDMADE", 40);
    unsigned scripts = 0, failures = 0;
    for (const auto& [file, keys] : files) {
        for (uint64_t n = 0; n < per_file && failures < 5; ++n, ++scripts) {
            const std::string why = compare(ScriptGenerator::over(*file, keys, seed, n)).why;
            if (why.empty()) continue;
            ++failures;
            ADD_FAILURE() << file->size() << "-byte file, KEYQUILL_DIFF_SEED=" << seed << " script " << n << ": "
                          << why;
        }
    }
    printf("differential: %u scripts over %zu hand-made data files\n", scripts, std::size(files));
}

// Another program takes the 1Bh vector over while a macro plays, or before
// one starts: End of macro leaves it with that program in the first case
// and puts it back in the second, where it was the vector saved.
TEST(Filter, BreakVectorTakenOverAgrees)
{
    for (size_t taken_before : {1, 0}) {
        Script s = script_of({"", xy_file, {F1, A}, {0, 0, 0, 1}});
        s.requests[taken_before].break_taken = true;
        const std::string why = compare(s).why;
        if (!why.empty()) ADD_FAILURE() << "taken over before request " << taken_before << ": " << why;
    }
}

// What the PC's breaks in the rows above leave out: {BREAK}={OFF}, where
// every Ctrl-Break goes to the previous handler and the macro plays on,
// and a toggle within the run, struck at every instruction of each request;
// then the same with {BREAK}={ON} under the enhanced-keyboard switch, the
// macro started by a grey key read with 10h and served to 11h and 10h.
unsigned break_at_every_instruction(const Script& s)
{
    std::vector<uint64_t> costs;
    {
        PlayerPc pc(s);
        EXPECT_EQ(pc.trouble(), "");
        if (!pc.trouble().empty()) return 0;
        for (const Request& r : s.requests) {
            const uint64_t before = pc.instructions();
            pc.serve(r);
            costs.push_back(pc.instructions() - before);
        }
    }
    unsigned runs = 0;
    for (size_t i = 0; i < s.requests.size(); ++i) {
        for (uint64_t at = 1; at <= costs[i]; ++at) {
            Script hit = s;
            hit.requests[i].break_after = unsigned(at);
            const std::string why = compare(hit).why;
            if (!why.empty()) {
                ADD_FAILURE() << "Ctrl-Break in request " << i << " after instruction " << at << ": " << why;
                return runs;
            }
            ++runs;
        }
    }
    return runs;
}

TEST(Filter, CtrlBreakAtEveryInstructionWithBreakOffAgrees)
{
    const unsigned runs = break_at_every_instruction(
        script_of({"", data_file(1, ALT_F10, {{F1, X, Y}}), {ALT_F10, ALT_F10, F1, A}, {0, 1, 0, 0}}));
    printf("differential: Ctrl-Break at %u instructions with {BREAK}={OFF}\n", runs);
}

TEST(Filter, CtrlBreakAtEveryInstructionOfEnhancedRequestsAgrees)
{
    const unsigned runs = break_at_every_instruction(
        script_of({"", data_file(0, ALT_F10, {{UP, X, Y}}), {ALT_F10, ALT_F10, GREY_UP, A}, {0x10, 0x11, 0x10, 0x10},
                   with_e}));
    printf("differential: Ctrl-Break at %u instructions of 10h and 11h requests under /E\n", runs);
}

// What the generated scripts made the PC do, to show they reach every path.
struct Coverage {
    uint64_t scripts = 0, breaks = 0, served = 0, waiting = 0, playing = 0, toggles = 0, reads = 0, passed = 0,
             breaks_passed_on = 0, enhanced = 0, older_bios = 0, served_enhanced = 0;

    void add(const Script& s, const Trace& t)
    {
        ++scripts;
        enhanced += s.switches.enhanced;
        older_bios += s.bios_answers_0_as_10h;
        for (const Request& r : s.requests) breaks += r.break_after != 0;
        uint8_t flags = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            const Observation& o = t[i];
            // 10h and 11h the filter served itself: read and looked up, or answered from a macro
            if ((s.requests[i].ax >> 9) == 0x08 && (o.calls.empty() || o.calls.front().read)) ++served_enhanced;
            ++served;
            waiting += o.waiting;
            playing += (o.state_flags & FLAG_PLAYING) != 0;
            toggles += ((o.state_flags ^ flags) & FLAG_MACROS_OFF) != 0;
            flags = o.state_flags;
            for (const HandlerCall& c : o.calls) (c.read ? reads : passed) += 1;
            breaks_passed_on += o.breaks_passed_on;
        }
    }
    void print(uint64_t seed, uint64_t first) const
    {
        printf("differential: %llu scripts from seed %llu (from number %llu), %llu with Ctrl-Break\n",
               (unsigned long long)scripts, (unsigned long long)seed, (unsigned long long)first,
               (unsigned long long)breaks);
        printf("differential: %llu requests served, %llu left waiting, %llu with a macro playing after, "
               "%llu toggled\n",
               (unsigned long long)served, (unsigned long long)waiting, (unsigned long long)playing,
               (unsigned long long)toggles);
        printf("differential: %llu reads through the previous handler, %llu requests passed on, "
               "%llu Ctrl-Breaks passed on\n",
               (unsigned long long)reads, (unsigned long long)passed, (unsigned long long)breaks_passed_on);
        printf("differential: %llu scripts with /E, %llu over an older BIOS, %llu 10h and 11h requests served "
               "by the filter\n",
               (unsigned long long)enhanced, (unsigned long long)older_bios, (unsigned long long)served_enhanced);
    }
};

class Generated : public testing::TestWithParam<uint64_t> {};

TEST_P(Generated, ScriptsAgree)
{
    const auto [seed, first, end] = slice(
        {"KEYQUILL_DIFF_SEED", 20261224, "KEYQUILL_DIFF_SCRIPTS", 2400, "KEYQUILL_DIFF_FIRST"}, GetParam());
    Coverage seen;
    unsigned failures = 0;
    for (uint64_t n = first; n < end; ++n) {
        const Script s = ScriptGenerator::make(seed, n);
        const Comparison c = compare(s);
        seen.add(s, c.pc);
        if (c.why.empty()) continue;
        ADD_FAILURE() << "KEYQUILL_DIFF_SEED=" << seed << " KEYQUILL_DIFF_FIRST=" << n << " KEYQUILL_DIFF_SCRIPTS=1: "
                      << c.why;
        if (++failures == 5) break;
    }
    if (seen.scripts == 0) return;
    seen.print(seed, first);
    if (seen.scripts < 100) return;
    // a generator that stopped reaching playback or the toggle would compare little
    EXPECT_GT(seen.playing, seen.served / 10);
    EXPECT_GT(seen.toggles, 0u);
    EXPECT_GT(seen.breaks_passed_on, 0u);
    EXPECT_GT(seen.served_enhanced, seen.served / 20);
}

INSTANTIATE_TEST_SUITE_P(Filter, Generated, testing::Range(uint64_t(0), shards),
                         [](const auto& info) { return "shard_" + std::to_string(info.param); });

}  // namespace
