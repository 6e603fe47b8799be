// The C++ compiler core as the executable reference of COMPILER.COM: the
// same generated sources (source_generator.hpp) compile on the host through
// the core's seams and in the emulated PC through the shipped image, and
// both must print the same console text (every report, the line count, the
// summary), end with the same exit code and leave the same data file, or
// none. Read errors, write errors, short writes and a disk that fills up
// are injected at chosen calls on both sides: through the seams on the
// host, through the PC's fault rows and drive capacity in the PC.
//
// KEYQUILL_COMPILER_DIFF_SOURCES, KEYQUILL_COMPILER_DIFF_SEED and
// KEYQUILL_COMPILER_DIFF_FIRST choose how many sources (split among four
// shards), from which seed and from which source number on; a mismatch
// prints all three for its source. A longer run, one process per shard (0
// to 3), with these set:
//   KEYQUILL_COMPILER_DIFF_SEED=7 KEYQUILL_COMPILER_DIFF_SOURCES=200000
//   build/tests/machine/machine_compiler_differential_test --gtest_filter='*shard_2'
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>
#include "compiler/compilation.hpp"
#include "compiler/driver_texts.hpp"
#include "generated_shards.hpp"
#include "machine.hpp"
#include "source_generator.hpp"

namespace {

using namespace differential;
using namespace keyquill::compiler;

// What goes wrong on the way: the nth read or write fails, the nth write
// stores only `stored` bytes, the disk holds only `room` bytes of the data.
struct Faults {
    unsigned failed_read = 0;
    unsigned failed_write = 0;
    unsigned short_write = 0;
    uint16_t stored = 0;
    uint32_t room = 0xFFFFFFFF;
};

struct CompileRun {
    std::string console;
    uint8_t exit_code = 0;
    bool data_left = false;
    std::vector<uint8_t> data;
    unsigned reads = 0, writes = 0;
};

// ---- the host side: the core on its seams, with the driver's finish ------

struct HostFiles {
    const std::string* source;
    size_t at;
    Faults faults;
    uint32_t room;
    CompileRun* run;
} host;

uint16_t read_source(uint8_t* buffer, uint16_t count)
{
    if (++host.run->reads == host.faults.failed_read) return transfer_failed;
    size_t n = std::min<size_t>(count, host.source->size() - host.at);
    std::copy_n(host.source->data() + host.at, n, buffer);
    host.at += n;
    return uint16_t(n);
}

uint16_t write_data(const uint8_t* buffer, uint16_t count)
{
    const unsigned nth = ++host.run->writes;
    if (nth == host.faults.failed_write) return transfer_failed;
    uint32_t k = std::min<uint32_t>(count, host.room);
    if (nth == host.faults.short_write) k = std::min<uint32_t>(k, host.faults.stored);
    host.room -= k;
    host.run->data.insert(host.run->data.end(), buffer, buffer + k);
    return uint16_t(k);
}

void print_string(const char* text)
{
    while (*text != '$') host.run->console += *text++;
}

void print_char(char c) { host.run->console += c; }

const Seams seams{read_source, write_data, print_string, print_char};

std::string dollar(const char* text) { return std::string(text, std::strchr(text, '$')); }

// As driver.cpp runs the core: prime and compile, then the finish with the
// final write of what the output buffer holds (the source's stamp and the
// closes cannot fail here, and the data file is deleted after any error).
CompileRun on_host(const std::string& source, const Faults& faults)
{
    CompileRun run;
    host = HostFiles{&source, 0, faults, faults.room, &run};
    static Compilation c;
    c = Compilation{};
    start_compilation(c, seams);
    run.console = dollar(text_banner);
    if (prime_reader(c)) {
        run.console += dollar(text_compiling);
        compile(c);
    } else {
        report(c);
    }
    // The finish as the driver has it, the file operations apart.
    bool stopped = !write_last_block(c);
    if (!stopped) {
        print_decimal(c, c.reader.line);
        run.console += dollar(text_lines_read);
    }
    if (c.diagnostics.failed) {
        print_decimal(c, c.diagnostics.error_count);
        run.console += dollar(text_errors_occurred);
        run.exit_code = 1;
    } else {
        print_decimal(c, c.macro_keys.macros);
        run.console += dollar(text_macros_defined);
        run.data_left = true;
    }
    return run;
}

// ---- the PC side: COMPILER.COM with the same faults -------------------

const std::vector<uint8_t>& compiler_image()
{
    static const std::vector<uint8_t> image = machine::image("COMPILER.COM");
    return image;
}

CompileRun in_pc(const std::string& source, const Faults& faults, std::string& trouble)
{
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = " EX EX";
    s.files = {{"C:\\COMPILER.COM", compiler_image()},
               {"C:\\EX.SRC", std::vector<uint8_t>(source.begin(), source.end())}};
    if (faults.failed_read) s.faults.push_back({0x3F, faults.failed_read, machine::FaultKind::fail, 5});
    if (faults.failed_write) s.faults.push_back({0x40, faults.failed_write, machine::FaultKind::fail, 5});
    if (faults.short_write)
        s.faults.push_back({0x40, faults.short_write, machine::FaultKind::short_write, faults.stored});
    if (faults.room != 0xFFFFFFFF)
        s.drives = {{'A'}, {'C', uint32_t(compiler_image().size() + source.size() + faults.room)}};
    const machine::Outcome out = machine::run(s);
    if (out.ending != machine::Ending::terminated)
        trouble = std::string("the run ended ") + std::string(name(out.ending)) + " " + out.crash_reason;
    CompileRun run;
    run.console = out.console;
    run.exit_code = out.exit_code;
    if (const machine::File* data = out.file("C:\\EX.KEY")) {
        run.data_left = true;
        run.data = data->data;
    }
    return run;
}

// ---- one source -------------------------------------------------------------

// Faults for a source, chosen from what it does without them.
Faults faults_for(uint64_t seed, uint64_t number, const CompileRun& clean)
{
    Random r(seed ^ (number * 0xD1B54A32D192ED03ull) ^ 0x5EED);
    Faults f;
    switch (r.below(10)) {
    case 0: f.failed_read = 1 + r.below(clean.reads + 1); break;
    case 1: f.failed_write = 1 + r.below(clean.writes + 1); break;
    case 2:
        f.short_write = 1 + r.below(clean.writes + 1);
        f.stored = uint16_t(r.below(255));
        break;
    case 3: f.room = r.below(uint32_t(clean.data.size()) + 2); break;
    default: break;
    }
    return f;
}

std::string difference(const CompileRun& host_run, const CompileRun& pc, const std::string& trouble)
{
    if (!trouble.empty()) return trouble;
    if (pc.console != host_run.console)
        return "console differs\n  PC:   " + shown(pc.console) + "\n  host: " + shown(host_run.console);
    if (pc.exit_code != host_run.exit_code)
        return "exit code " + std::to_string(pc.exit_code) + ", host " + std::to_string(host_run.exit_code);
    if (pc.data_left != host_run.data_left) return pc.data_left ? "the PC left a data file" : "the PC left no data file";
    if (pc.data_left && pc.data != host_run.data) return "the data files differ";
    return "";
}

// What the runs reached, so a generator that stopped reaching it shows.
struct Coverage {
    uint64_t sources = 0, clean = 0, bytes = 0, faulted = 0, too_big = 0, long_sources = 0;
    uint64_t reports[message_count] = {};

    void add(const std::string& source, const Faults& f, const CompileRun& run)
    {
        ++sources;
        bytes += source.size();
        clean += run.data_left;
        faulted += f.failed_read || f.failed_write || f.short_write || f.room != 0xFFFFFFFF;
        long_sources += source.size() > 30000;
        too_big += run.console.find(dollar(message_text(error_too_big))) != std::string::npos;
        for (uint8_t e = 0; e < message_count; ++e)
            if (run.console.find(dollar(message_text(e))) != std::string::npos) ++reports[e];
    }
    unsigned report_kinds() const
    {
        return unsigned(std::count_if(std::begin(reports), std::end(reports), [](uint64_t n) { return n > 0; }));
    }
};

class Generated : public testing::TestWithParam<uint64_t> {};

TEST_P(Generated, SourcesAgree)
{
    const auto [seed, first, end] = slice({"KEYQUILL_COMPILER_DIFF_SEED", 20270102, "KEYQUILL_COMPILER_DIFF_SOURCES",
                                           3200, "KEYQUILL_COMPILER_DIFF_FIRST"},
                                          GetParam());
    Coverage seen;
    unsigned failures = 0;
    const auto started = std::chrono::steady_clock::now();
    for (uint64_t n = first; n < end; ++n) {
        const std::string source = SourceGenerator::make(seed, n);
        const CompileRun clean = on_host(source, {});
        const Faults f = faults_for(seed, n, clean);
        const CompileRun host_run = on_host(source, f);
        std::string trouble;
        const CompileRun pc = in_pc(source, f, trouble);
        seen.add(source, f, host_run);
        const std::string why = difference(host_run, pc, trouble);
        if (why.empty()) continue;
        ADD_FAILURE() << "KEYQUILL_COMPILER_DIFF_SEED=" << seed << " KEYQUILL_COMPILER_DIFF_FIRST=" << n
                      << " KEYQUILL_COMPILER_DIFF_SOURCES=1: " << why << "\n  source: " << shown(source);
        if (++failures == 5) break;
    }
    if (seen.sources == 0) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("compiler differential: %llu sources from seed %llu (from number %llu), %llu bytes, %llu clean, "
                "%llu with faults, %llu over 30,000 bytes (%llu past the output limit), %u kinds of report; "
                "%.0f sources per second\n",
                (unsigned long long)seen.sources, (unsigned long long)seed, (unsigned long long)first,
                (unsigned long long)seen.bytes, (unsigned long long)seen.clean, (unsigned long long)seen.faulted,
                (unsigned long long)seen.long_sources, (unsigned long long)seen.too_big, seen.report_kinds(),
                double(seen.sources) / seconds);
    if (seen.sources < 500) return;
    // a generator that stopped reaching compiles, faults or the catalogue would compare little
    EXPECT_GT(seen.clean, seen.sources / 20);
    EXPECT_GT(seen.faulted, seen.sources / 10);
    EXPECT_GE(seen.report_kinds(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Compiler, Generated, testing::Range(uint64_t(0), shards),
                         [](const auto& info) { return "shard_" + std::to_string(info.param); });

}  // namespace
