// Host compile throughput of the compiler core, in MB of source per second,
// on generated sources: comment-heavy text with skipped keys, and macro bodies.
// Beside each, a plain loop summing the bytes of the same buffer in the same
// run: the ratio between the two means something on a noisy machine. And
// the whole keyquill-compiler program on the same text as a file, which
// reads its source in 256-byte blocks as COMPILER.COM does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "compiler/memory_compile.hpp"

namespace {

// 52 macros between long comments full of keys that are skipped.
std::string comment_heavy(size_t bytes)
{
    std::string s = "{BREAK}={OFF}\r\n{MACROTOGGLE}={ALTF10}\r\n";
    const std::string comment =
        "This line is comment: {F5} {ENTER} and {Ctrl_A} are skipped between macros.\r\n";
    for (int m = 0; s.size() < bytes; ++m) {
        for (int i = 0; i < 400; ++i) s += comment;
        if (m < 52)
            s += "{KEY}={" + std::string(m < 26 ? "ALT" : "CTRL") + char('A' + m % 26) +
                 "}\r\n{START}echo macro{ENTER}{STOP}\r\n";
    }
    return s;
}

// The same bodies over and over: text mode and the character table.
std::string body_heavy()
{
    std::string s = "{BREAK}={ON}\r\n";
    const char* keys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (const char* key : keys) {
        s += "{KEY}{" + std::string(key) + "}\r\n{START}";
        for (int i = 0; i < 40; ++i) s += "copy a:*.* b: /v{ENTER}\tdir{ENTER}";
        s += "{STOP}\r\n";
    }
    return s;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

volatile unsigned byte_sum;  // keeps the sum, so the loop is not dropped

// The plain loop: every byte read once and summed.
double byte_loop_megabytes_per_second(const std::string& text, int repeats)
{
    auto start = std::chrono::steady_clock::now();
    unsigned sum = 0;
    for (int r = 0; r < repeats; ++r) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
        // volatile: the loop is run as written, one byte after another
        for (size_t i = 0; i < text.size(); ++i) sum += *static_cast<const volatile unsigned char*>(p + i);
    }
    double seconds = seconds_since(start);
    byte_sum = sum;
    return double(text.size()) * repeats / 1e6 / seconds;
}

void measure(const char* name, const std::string& text, int repeats)
{
    auto start = std::chrono::steady_clock::now();
    keyquill::compiler::MemoryCompile run{};
    for (int r = 0; r < repeats; ++r) run = keyquill::compiler::compile_in_memory(text);
    double seconds = seconds_since(start);
    double megabytes = double(text.size()) * repeats / 1e6;
    double compiled = megabytes / seconds;
    std::printf("%-14s %9zu bytes x %4d  %8.1f MB/s  (%u errors, %u bytes stored per run)\n", name,
                text.size(), repeats, compiled, unsigned(run.errors), unsigned(run.data.size()));
    double loop = byte_loop_megabytes_per_second(text, repeats);
    std::printf("%-14s byte-summing loop on the same buffer %8.1f MB/s; compile at %.3f of it\n", name, loop,
                compiled / loop);
}

// keyquill-compiler run as a user runs it, source and data as files in a
// scratch folder, its console to /dev/null; MB of source per second.
void measure_program(const char* name, const std::string& text, int repeats)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("keyquill-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "BENCH.SRC", std::ios::binary) << text;
    const std::string command = "cd '" + dir.string() + "' && '" KEYQUILL_BIN_DIR "/keyquill-compiler' BENCH.SRC BENCH.KEY"
                                " </dev/null >/dev/null 2>&1";
    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) {
        fs::remove(dir / "BENCH.KEY");  // no overwrite warning to answer
        failures += std::system(command.c_str()) != 0;
    }
    double seconds = seconds_since(start);
    fs::remove_all(dir);
    std::printf("%-14s keyquill-compiler on a file %8.1f MB/s  (%d of %d runs failed)\n", name,
                double(text.size()) * repeats / 1e6 / seconds, failures, repeats);
}

}  // namespace

int main()
{
#if defined(__SANITIZE_ADDRESS__)
    std::printf("(built with sanitizers: configure with -DKEYQUILL_SANITIZE=OFF for real figures)\n");
#endif
    const std::string comments = comment_heavy(8u << 20);
    measure("comment-heavy", comments, 3);
    measure_program("comment-heavy", comments, 3);
    measure("body-heavy", body_heavy(), 400);
}
