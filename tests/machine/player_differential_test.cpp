// The C++ keyboard filter as the executable reference of the shipped one:
// the same request scripts run through KeyboardFilter on the host and
// through MACRO.COM on the emulated PC, and every request must show the
// same: EAX, ZF for checks (the caller's flags otherwise), the other
// registers kept, what reached the previous handler and with which
// function, the 1Bh vector and the saved one, the state flags and the
// playback cursor, and the Ctrl-Breaks passed on.
//
// Scripts: the rows of the filter's unit and machine tests, then generated
// ones. KEYQUILL_DIFF_SCRIPTS, KEYQUILL_DIFF_SEED and KEYQUILL_DIFF_FIRST
// choose how many (split among four shards), from which seed and from
// which script number on; a mismatch prints all three for its script. A
// longer run, one process per shard (0 to 3), with these set:
//   KEYQUILL_DIFF_SEED=7 KEYQUILL_DIFF_SCRIPTS=160000
//   build/tests/machine/machine_player_differential_test --gtest_filter='*Generated*/shard_2'
#include <cctype>
#include <string>
#include <gtest/gtest.h>
#include "generated_shards.hpp"
#include "player_pc.hpp"
#include "script_generator.hpp"

// libunicorn keeps some translation-block bookkeeping when code is written
// over translated code (each interrupt() call writes its caller stub).
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn\n"; }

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
