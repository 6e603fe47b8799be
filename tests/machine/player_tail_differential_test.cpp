// The C++ command-tail rewrite as the executable reference of the shipped
// start-up: the same command tails through command_tail on the host and
// through MACRO.COM on the emulated PC, and both must decide the same:
// "Bad parameters." or not, the name the data file is opened by, resident
// or execution mode, the program name 4B00h is asked to run and the child
// command tail it is given (length byte, text, CR), the enhanced-keyboard
// setting in the resident state, the console and the exit code.
//
// The PC's data file lies where the model says it is opened (an open the
// PC makes by another name fails), or the open is made to fail with "file
// not found" when that name can be no file; the program's load always
// fails with "file not found", so the run ends after the request is seen.
//
// Tails: the hand-made rows, one tail of every length, then generated
// ones. KEYQUILL_TAIL_COUNT, KEYQUILL_TAIL_SEED and KEYQUILL_TAIL_FIRST
// choose how many (split among four shards), from which seed and from
// which tail number on; a mismatch prints all three for its tail. A longer
// run, one process per shard (0 to 3), with these set:
//   KEYQUILL_TAIL_SEED=11 KEYQUILL_TAIL_COUNT=400000
//   build/tests/machine/machine_player_tail_differential_test --gtest_filter='*Generated*/shard_2'
#include <string>
#include <gtest/gtest.h>
#include "tests/support/data_file_bytes.hpp"
#include "drives.hpp"
#include "generated_shards.hpp"
#include "player_pc.hpp"
#include "tail_generator.hpp"
#include "tail_model.hpp"

namespace {

using namespace std::string_literals;
namespace player_layout = differential::player_layout;
using differential::shards;
using differential::shown;
using differential::slice;
using differential::Decision;
using differential::decide;
using differential::TailGenerator;
using machine::Ending;
using machine::NamedRequest;

// What one tail made the player do, seen from outside.
struct TailRun {
    std::string console;  // after the banner
    Ending ending = Ending::terminated;
    uint8_t exit_code = 0;
    std::vector<NamedRequest> requests;  // the data file's open, the program's load
    uint8_t enhanced = 0;                // the resident state's setting, once the filter is installed
    bool operator==(const TailRun&) const = default;
};

std::string text(const TailRun& r)
{
    std::string s = "console \"" + shown(r.console) + "\" " + std::string(machine::name(r.ending)) + " exit " +
                    std::to_string(r.exit_code) + " enhanced " + std::to_string(r.enhanced);
    for (const NamedRequest& q : r.requests) {
        char call[8];
        snprintf(call, sizeof call, "%Xh", q.call);
        s += std::string("\n    ") + call + " \"" + shown(q.name) + "\"";
        if (q.call == 0x4B00) s += " tail \"" + shown(std::string(q.tail.begin(), q.tail.end())) + "\"";
    }
    return s;
}

// One tail and the data file's options byte (bit 0 {BREAK}={OFF}, bit 1 resident).
struct Case {
    std::string tail;
    uint8_t options = 0;
};

void PrintTo(const Case& c, std::ostream* out) { *out << '"' << shown(c.tail) << "\" options " << int(c.options); }

const std::string player_path = std::string("C:\\") + player_layout::image;

// The PC for a case: the player, and the data file where the model opens
// it when that name can be a file of its own.
machine::Scenario scenario(const Case& c, const Decision& d)
{
    machine::Scenario s;
    s.files = {machine::dos_file(player_layout::image)};
    s.faults = {{.call = 0x4B00, .code = 2}};
    if (!d.accepted) return s;
    const machine::Drives drives(s);
    const std::string full = drives.full_path(d.data_name);
    if (!full.empty() && drives.drive_exists(full[0]) && full != player_path) {
        // F1 plays x; no toggle key
        s.files.push_back({d.data_name, test_support::data_file(c.options, 0xFFFF, {{0x3B00, 0x2D78}})});
    } else {
        s.faults.push_back({.call = 0x3D, .code = 2});
    }
    return s;
}

bool holds_data_file(const machine::Scenario& s) { return s.files.size() > 1; }

std::string file_not_found(const std::string& name) { return "File not found:\r\n\"" + name + "\"\r\n\r\n"; }

// What the PC shows when the player decides as the model does.
TailRun expected(const Case& c, const Decision& d, const machine::Scenario& s)
{
    TailRun r;
    if (!d.accepted) {
        r.console = "Bad parameters.\r\n\r\n";
        r.exit_code = 128;
        return r;
    }
    r.requests.push_back({0x3D, d.data_name, {}});
    if (!holds_data_file(s)) {
        r.console = file_not_found(d.data_name);
        r.exit_code = 128;
        return r;
    }
    r.enhanced = d.enhanced ? ENHANCED_FUNCTIONS : 0;
    if (d.resident_switch || (c.options & 2)) {
        r.ending = Ending::stayed_resident;
        r.exit_code = uint8_t(c.options | 2);
        return r;
    }
    r.requests.push_back({0x4B00, d.program, d.child_tail});
    r.console = file_not_found(d.program);
    r.exit_code = uint8_t(0x80 | c.options);
    return r;
}

// The tail goes where DOS puts it; a length of 127 leaves no room for the CR.
TailRun run_on_pc(const Case& c, const machine::Scenario& s, const std::string& banner)
{
    machine::Machine m(s);
    if (m.start(player_path, c.tail.substr(0, 126)) != 0) return {"not loaded", Ending::crashed};
    const uint16_t psp = m.last_program_psp();
    std::vector<uint8_t> area{uint8_t(c.tail.size())};
    area.insert(area.end(), c.tail.begin(), c.tail.end());
    if (c.tail.size() < 127) area.push_back('\r');
    m.poke(psp, 0x80, area);
    const machine::Outcome o = m.run();
    TailRun r;
    r.console = o.console.compare(0, banner.size(), banner) == 0 ? o.console.substr(banner.size())
                                                                  : "NO BANNER: " + o.console;
    r.ending = o.ending;
    r.exit_code = o.exit_code;
    r.requests = o.named_requests;
    // The setting counts once the filter is installed: resident, or asked to run a program.
    static const uint16_t state = map_symbol(player_layout::image, player_layout::state);
    if (o.ending == Ending::stayed_resident || r.requests.size() > 1)
        r.enhanced = m.byte(psp, uint16_t(state + player_layout::enhanced));
    if (o.ending == Ending::crashed || o.ending == Ending::out_of_budget) r.console += " " + o.crash_reason;
    return r;
}

// The banner, as the player prints it before any message.
const std::string& banner()
{
    static const std::string b = [] {
        machine::Scenario s;
        s.program = player_path;
        s.files = {machine::dos_file(player_layout::image)};
        const std::string console = machine::run(s).console, message = "Bad parameters.\r\n\r\n";
        EXPECT_GT(console.size(), message.size());
        return console.substr(0, console.size() - message.size());
    }();
    return b;
}

struct Comparison {
    std::string why;  // empty when the PC agrees with the model
    Decision decision;
    TailRun pc;
};

Comparison compare(const Case& c)
{
    Comparison result{"", decide(c.tail), {}};
    const machine::Scenario s = scenario(c, result.decision);
    const TailRun model = expected(c, result.decision, s);
    result.pc = run_on_pc(c, s, banner());
    if (!(result.pc == model))
        result.why = "tail \"" + shown(c.tail) + "\" (" + std::to_string(c.tail.size()) + " characters), options " +
                     std::to_string(c.options) + "\n  PC:    " + text(result.pc) + "\n  model: " + text(model);
    return result;
}

// ---------------------------------------------------------------- rows

class Rows : public testing::TestWithParam<Case> {};

TEST_P(Rows, PlayerAgreesWithTheModel)
{
    const std::string why = compare(GetParam()).why;
    if (!why.empty()) ADD_FAILURE() << why;
}

std::string long_tail(size_t length, const std::string& head)
{
    std::string t = head;
    while (t.size() < length) t += t.size() % 7 == 6 ? ' ' : char('a' + t.size() % 26);
    return t.substr(0, length);
}

INSTANTIATE_TEST_SUITE_P(Tails, Rows, testing::Values(
    Case{""}, Case{" "}, Case{"  "}, Case{" FILE"}, Case{" FILE   "}, Case{" FILE "},
    Case{"   FILE    PROG.COM   A  B "},
    Case{" FILE PROG.COM"},
    Case{" FILE.X PROG"},
    Case{" A.B\\FILE PROG"},
    Case{" A.B\\FILE.KEY PROG"},
    Case{" C:FILE PROG"},
    Case{" C:\\DIR\\FILE PROG ARG"},
    Case{" FILE. PROG"},
    Case{" .FILE PROG"},
    Case{" FILE /dos"}, Case{" FILE /dos", 1},
    Case{" FILE /D anything"}, Case{" FILE /d"},
    Case{" FILE /DOSRESIDENT"},
    Case{" FILE /X"}, Case{" FILE /"}, Case{" FILE -D"},
    Case{" /D FILE"}, Case{" /D FILE /D"},
    Case{" FILE\tPROG"}, Case{" FILE PROG\tARG"}, Case{" FILE PROG.COM\targ x"},
    Case{"XFILE PROG"}, Case{"\tFILE PROG"}, Case{"/D FILE"},
    Case{" FILE PROG", 2}, Case{" FILE PROG", 3}, Case{" FILE PROG", 1},
    Case{" FILE /E"}, Case{" FILE /E    "}, Case{" FILE /E /D"}, Case{" FILE /e /d", 1},
    Case{" FILE /E WP.EXE LETTER.TXT"}, Case{" FILE /E    WP.EXE  A"},
    Case{" FILE /EXTRA /dos"}, Case{" FILE WP.EXE /E"}, Case{" FILE /D /E"}, Case{" FILE /E\tWP.EXE"},
    Case{" FILE /Ex"}, Case{" FILE /E /E PROG"}, Case{" FILE /E PROG", 2},
    Case{" \xE9\xFF\x80 PROG\x01\x7F \xA0\x1A\x09"},
    Case{" NAME\xE1 PROG$ $"},
    Case{" NO\0ZERO PROG"s},
    Case{long_tail(126, " DATA PROG ")},
    Case{long_tail(126, " DATA /E PROG ")},
    Case{long_tail(126, " D.X PROG ")},
    Case{std::string(" ") + std::string(120, 'N') + " P.C"},
    Case{std::string(" ") + std::string(121, 'N') + " P.C"},
    Case{std::string(" ") + std::string(123, 'N') + " P"},
    Case{std::string(" F ") + std::string(123, 'P')},
    Case{std::string(" F PROG") + std::string(119, ' ')},
    Case{long_tail(127, " DATA PROG ")},
    Case{std::string(127, ' ')}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// A tail of every length the length byte can give, each one a data file
// name without a dot, a program and arguments, cut to that length.
TEST(Tails, EveryLengthAgrees)
{
    unsigned accepted = 0;
    for (size_t length = 0; length <= TailGenerator::longest; ++length) {
        const Comparison c = compare({long_tail(length, " KEYS PROG.COM  ")});
        accepted += c.decision.accepted;
        if (!c.why.empty()) ADD_FAILURE() << c.why;
    }
    EXPECT_EQ(accepted, 120u);  // from " KEYS P" (7) to 126
    printf("tail differential: every length from 0 to %u, %u accepted\n", TailGenerator::longest, accepted);
}

// ---------------------------------------------------------------- generated

// The first word's length as typed, after the first character and any blanks.
size_t typed_name_length(const std::string& tail)
{
    const size_t from = std::min(tail.find_first_not_of(' ', 1), tail.size());
    return std::min(tail.find(' ', from), tail.size()) - from;
}

// What the generated tails made the player do, to show they reach every path.
struct Coverage {
    uint64_t tails = 0, refused = 0, not_found = 0, resident = 0, executed = 0, enhanced = 0, extended = 0,
             child_args = 0, lengths_seen = 0;
    bool length_seen[TailGenerator::longest + 1] = {};

    void add(const Case& c, const Comparison& k)
    {
        ++tails;
        if (!length_seen[c.tail.size()]) ++lengths_seen;
        length_seen[c.tail.size()] = true;
        const Decision& d = k.decision;
        if (!d.accepted) {
            ++refused;
            return;
        }
        enhanced += d.enhanced;
        if (k.pc.requests.size() < 2 && k.pc.ending != Ending::stayed_resident) ++not_found;
        else if (k.pc.ending == Ending::stayed_resident) ++resident;
        else ++executed;
        if (d.data_name.size() == typed_name_length(c.tail) + 4) ++extended;
        if (d.child_tail.size() > 2) ++child_args;
    }
    void print(uint64_t seed, uint64_t first) const
    {
        auto u = [](uint64_t v) { return (unsigned long long)v; };
        printf("tail differential: %llu tails from seed %llu (from number %llu), %llu lengths\n", u(tails), u(seed),
               u(first), u(lengths_seen));
        printf("tail differential: %llu refused, %llu data files not found, %llu resident, %llu programs asked for\n",
               u(refused), u(not_found), u(resident), u(executed));
        printf("tail differential: %llu with /E, %llu data names given .KEY, %llu child tails with arguments\n",
               u(enhanced), u(extended), u(child_args));
    }
};

class Generated : public testing::TestWithParam<uint64_t> {};

TEST_P(Generated, TailsAgree)
{
    const auto [seed, first, end] =
        slice({"KEYQUILL_TAIL_SEED", 20261226, "KEYQUILL_TAIL_COUNT", 6000, "KEYQUILL_TAIL_FIRST"}, GetParam());
    Coverage seen;
    unsigned failures = 0;
    for (uint64_t n = first; n < end; ++n) {
        const Case c{TailGenerator::make(seed, n), TailGenerator::options(seed, n)};
        const Comparison k = compare(c);
        seen.add(c, k);
        if (k.why.empty()) continue;
        ADD_FAILURE() << "KEYQUILL_TAIL_SEED=" << seed << " KEYQUILL_TAIL_FIRST=" << n
                      << " KEYQUILL_TAIL_COUNT=1: " << k.why;
        if (++failures == 5) break;
    }
    if (seen.tails == 0) return;
    seen.print(seed, first);
    if (seen.tails < 500) return;
    // a generator that stopped reaching a path would compare little
    EXPECT_GT(seen.refused, seen.tails / 20);
    EXPECT_GT(seen.resident, seen.tails / 20);
    EXPECT_GT(seen.executed, seen.tails / 10);
    EXPECT_GT(seen.enhanced, seen.tails / 50);
    EXPECT_EQ(seen.lengths_seen, TailGenerator::longest + 1);
}

INSTANTIATE_TEST_SUITE_P(Tails, Generated, testing::Range(uint64_t(0), shards),
                         [](const auto& info) { return "shard_" + std::to_string(info.param); });

}  // namespace
