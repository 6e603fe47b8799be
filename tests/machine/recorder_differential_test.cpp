// The recorder's C++ as the executable reference of RECORD.COM's writer
// and summary: the same generated recordings (recording_generator.hpp) go
// through the model on the host and through the shipped image in the
// emulated PC, and both must leave the same source, byte for byte, and
// print the same summary. In the PC the recording is laid into the hook's
// buffer while the program it runs (KEYTEST.COM) waits for a key; the key
// that ends the program is recorded too when a macro is open.
//
// KEYQUILL_RECORDER_DIFF_CASES, KEYQUILL_RECORDER_DIFF_SEED and
// KEYQUILL_RECORDER_DIFF_FIRST choose how many recordings (split among
// eight shards: a recording takes a run of RECORD.COM and of its program),
// from which seed and from which case number on; a mismatch prints all
// three for its case. A longer run, one process per shard (0 to 7), with
// these set:
//   KEYQUILL_RECORDER_DIFF_SEED=7 KEYQUILL_RECORDER_DIFF_CASES=100000
//   build/tests/machine/machine_recorder_differential_test --gtest_filter='*shard_2'
#include <gtest/gtest.h>
#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "generated_shards.hpp"
#include "image_map.hpp"
#include "machine.hpp"
#include "recorder/record_summary.hpp"
#include "recorder/record_texts.hpp"
#include "recorder/recorded_source.hpp"
#include "recording_generator.hpp"

// Unicorn keeps a bitmap for each page where a program writes beside
// translated code, and never frees it: RECORD's buffer lies over its own
// start-up. Only the engine's own allocations are suppressed.

namespace {

using namespace differential;
using namespace keyquill::recorder;

constexpr uint16_t final_key = 0x1E61;  // "a": the key that ends KEYTEST
constexpr uint64_t recorder_shards = 8;
const char source_path[] = "C:\\F.SRC";

std::string dollar(const char* text) { return std::string(text, std::strchr(text, '$')); }

struct Written {
    std::string console;  // what RECORD prints after its program has ended
    bool written = false;
    std::string source;   // F.SRC afterwards, when there is one
};

// ---- the host side: the model -------------------------------------------------

std::string printed;
void print_text(const char* text) { printed += dollar(text); }
void print_character(char c) { printed += c; }
const Console console{print_text, print_character};

std::string put_text;
void put(const char* text, uint16_t n) { put_text.append(text, n); }

// The buffer as the program's end leaves it: the final key taken as the
// hook takes it, then an open macro closed (an empty one dropped); `mode`
// the hook's then.
std::vector<uint16_t> recorded(const RecordingCase& c, uint8_t& mode)
{
    std::vector<uint16_t> words = c.words;
    mode = c.mode;
    if (mode == MODE_RECORDING) {
        words.push_back(final_key);
        if (words.size() >= HOOK_BUFFER_WORDS - 1) {
            words.push_back(0);
            mode = MODE_FULL;
        }
    }
    if (mode == MODE_RECORDING) {
        if (words.size() == size_t(c.macro_start) + 1) words.resize(c.macro_start);
        else words.push_back(0);
    }
    return words;
}

Written on_host(const RecordingCase& c)
{
    uint8_t mode;
    const std::vector<uint16_t> words = recorded(c, mode);
    const bool filled = mode == MODE_FULL;
    const Recording recording{words.data(), uint16_t(words.size())};
    Written run;
    printed.clear();
    if (!macros_to_write(recording)) {
        print_nothing_recorded(console, recording, filled);
        run.written = c.source_exists;
        run.source = c.old_source;
    } else {
        put_text.clear();
        static DefinedKeys defined;
        write_recorded_source(reinterpret_cast<const uint8_t*>(c.old_source.data()), uint32_t(c.old_source.size()),
                              recording, put, defined);
        print_summary(console, recording, KeyList{defined.keys, defined.count}, "F.SRC", filled);
        run.written = true;
        run.source = put_text;
    }
    run.console = printed;
    return run;
}

// ---- the PC side: RECORD.COM -------------------------------------------------

struct Places {
    uint16_t buffer, buffer_at, macro_start, mode;
};

const Places& places()
{
    static const Places p{map_symbol("RECORD.COM", "hook_buffer"), map_symbol("RECORD.COM", "hook_buffer_at"),
                          map_symbol("RECORD.COM", "hook_macro_start"), map_symbol("RECORD.COM", "hook_mode")};
    return p;
}

std::vector<uint8_t> le(uint16_t w) { return {uint8_t(w), uint8_t(w >> 8)}; }

Written in_pc(const RecordingCase& c, std::string& trouble)
{
    static const machine::File record = machine::dos_file("RECORD.COM"), keytest = machine::dos_file("KEYTEST.COM");
    machine::Scenario s;
    s.files = {record, keytest};
    if (c.source_exists) s.files.push_back({source_path, {c.old_source.begin(), c.old_source.end()}});
    machine::Machine m(s);
    m.start("RECORD.COM", " F KEYTEST.COM 0");
    machine::Outcome o = m.run();
    if (o.ending != machine::Ending::waiting_for_key) {
        trouble = "KEYTEST does not wait: " + o.console;
        return {};
    }
    const std::string opening = o.console;
    const uint16_t cs = m.vector(0x16).segment;
    const Places& p = places();
    std::vector<uint8_t> bytes;
    for (uint16_t w : c.words) bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(w >> 8));
    if (!bytes.empty()) m.poke(cs, p.buffer, bytes);
    m.poke(cs, p.buffer_at, le(uint16_t(p.buffer + 2 * c.words.size())));
    m.poke(cs, p.macro_start, le(uint16_t(p.buffer + 2 * c.macro_start)));
    m.poke(cs, p.mode, {c.mode});
    m.add_keys({final_key});
    o = m.run();
    if (o.ending != machine::Ending::terminated || o.exit_code != 0)
        trouble = "the run ended " + std::string(machine::name(o.ending)) + " with exit code " +
                  std::to_string(o.exit_code) + " " + o.crash_reason;
    const std::string learn_line = dollar(text_learn_key) + "{ALT=}" + dollar(text_learn_rest);
    const std::string program = "00 AX=1E61 KEPT\r\n";
    const std::string all = opening + o.console;
    if (all.compare(0, learn_line.size() + program.size(), learn_line + program) != 0)
        trouble = "the run began otherwise: " + all.substr(0, 200);
    Written run;
    run.console = all.substr(std::min(all.size(), learn_line.size() + program.size()));
    if (const machine::File* f = o.file(source_path)) {
        run.written = true;
        run.source.assign(f->data.begin(), f->data.end());
    }
    if (o.files.size() != s.files.size() + !c.source_exists * run.written) trouble = "a file was left beside the source";
    return run;
}

// ---- one case ---------------------------------------------------------------

std::string difference(const Written& host, const Written& pc, const std::string& trouble)
{
    if (!trouble.empty()) return trouble;
    if (pc.console != host.console)
        return "the summary differs\n  PC:   " + shown(pc.console) + "\n  host: " + shown(host.console);
    if (pc.written != host.written) return pc.written ? "the PC left a source" : "the PC left no source";
    if (pc.source != host.source) {
        size_t at = 0;
        while (at < pc.source.size() && at < host.source.size() && pc.source[at] == host.source[at]) ++at;
        const size_t from = at > 60 ? at - 60 : 0;
        return "the sources differ from byte " + std::to_string(at) + "\n  PC:   " + shown(pc.source.substr(from, 160)) +
               "\n  host: " + shown(host.source.substr(from, 160));
    }
    return "";
}

// What the runs reached, so a generator that stopped reaching it shows.
struct Coverage {
    uint64_t cases = 0, key_words = 0, written = 0, nothing = 0, full = 0, open = 0, no_source = 0,
             empty_source = 0, long_source = 0;
    uint64_t replaced = 0, defined_before = 0, other_layout = 0, left_out = 0, dropped = 0, unnamed = 0;
    std::bitset<body_line_width + 1> enter_ends;  // body lines that {ENTER} ends, by their length

    void add(const RecordingCase& c, const Written& host)
    {
        ++cases;
        key_words += c.words.size();
        written += macros_written(host);
        nothing += host.console.find(dollar(text_nothing)) != std::string::npos;
        full += c.mode == MODE_FULL;
        open += c.mode == MODE_RECORDING;
        no_source += !c.source_exists;
        empty_source += c.source_exists && c.old_source.empty();
        long_source += c.old_source.size() > 1024;
        replaced += host.console.find(dollar(text_replaced)) != std::string::npos;
        defined_before += host.console.find(dollar(text_defined_before)) != std::string::npos;
        other_layout += host.console.find(dollar(text_other_layout)) != std::string::npos;
        left_out += host.console.find(dollar(text_left_out)) != std::string::npos;
        dropped += host.console.find(dollar(text_dropped)) != std::string::npos;
        unnamed += host.console.find(dollar(text_unnamed_macro)) != std::string::npos;
        const std::string& t = host.source;
        for (size_t at = t.find("{ENTER}\r\n"); at != std::string::npos; at = t.find("{ENTER}\r\n", at + 1)) {
            const size_t line = t.rfind("\r\n", at);
            const size_t length = at + 7 - (line == std::string::npos ? 0 : line + 2);
            if (length < enter_ends.size()) enter_ends.set(length);
        }
    }
    static bool macros_written(const Written& host) { return host.console.find(dollar(text_nothing)) == std::string::npos; }
};

class Generated : public testing::TestWithParam<uint64_t> {};

TEST_P(Generated, RecordingsAgree)
{
    const auto [seed, first, end] = slice({"KEYQUILL_RECORDER_DIFF_SEED", 20270103, "KEYQUILL_RECORDER_DIFF_CASES",
                                           2000, "KEYQUILL_RECORDER_DIFF_FIRST"},
                                          GetParam(), recorder_shards);
    Coverage seen;
    unsigned failures = 0;
    const auto started = std::chrono::steady_clock::now();
    for (uint64_t n = first; n < end; ++n) {
        const RecordingCase c = RecordingGenerator::make(seed, n);
        const Written host = on_host(c);
        std::string trouble;
        const Written pc = in_pc(c, trouble);
        seen.add(c, host);
        const std::string why = difference(host, pc, trouble);
        if (why.empty()) continue;
        ADD_FAILURE() << "KEYQUILL_RECORDER_DIFF_SEED=" << seed << " KEYQUILL_RECORDER_DIFF_FIRST=" << n
                      << " KEYQUILL_RECORDER_DIFF_CASES=1: " << why;
        if (++failures == 5) break;
    }
    if (seen.cases == 0) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("recorder differential: %llu recordings from seed %llu (from number %llu), %llu key words, "
                "%llu written, %llu with nothing to write, %llu full buffers, %llu open macros; old sources: %llu "
                "none, %llu empty, %llu over 1,024 bytes; notes: %llu replaced, %llu defined before, %llu other "
                "layout, %llu left out, %llu dropped, %llu unnamed; {ENTER} ends lines of %zu lengths; "
                "%.0f recordings per second\n",
                (unsigned long long)seen.cases, (unsigned long long)seed, (unsigned long long)first,
                (unsigned long long)seen.key_words, (unsigned long long)seen.written, (unsigned long long)seen.nothing,
                (unsigned long long)seen.full, (unsigned long long)seen.open, (unsigned long long)seen.no_source,
                (unsigned long long)seen.empty_source, (unsigned long long)seen.long_source,
                (unsigned long long)seen.replaced, (unsigned long long)seen.defined_before,
                (unsigned long long)seen.other_layout, (unsigned long long)seen.left_out,
                (unsigned long long)seen.dropped, (unsigned long long)seen.unnamed, seen.enter_ends.count(),
                double(seen.cases) / seconds);
    if (seen.cases < 200) return;
    // a generator that stopped reaching these would compare little
    for (uint64_t reached : {seen.written, seen.nothing, seen.full, seen.open, seen.no_source, seen.empty_source,
                             seen.long_source, seen.replaced, seen.defined_before, seen.other_layout, seen.left_out,
                             seen.dropped, seen.unnamed})
        EXPECT_GT(reached, 0u);
    // {ENTER} (7 characters) ends lines of 7 to 72 characters
    EXPECT_GE(seen.enter_ends.count(), size_t(body_line_width - 6 - 4));
}

INSTANTIATE_TEST_SUITE_P(Recorder, Generated, testing::Range(uint64_t(0), recorder_shards),
                         [](const auto& info) { return "shard_" + std::to_string(info.param); });

}  // namespace
