// Host compile throughput of the compiler core, in MB of source per second,
// on generated sources: comment-heavy text with skipped keys, and macro bodies.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include "compiler/compilation.hpp"

namespace {

using namespace keyquill::compiler;

const std::string* source;
size_t source_at;

uint16_t read_source(uint8_t* buffer, uint16_t count)
{
    size_t n = std::min<size_t>(count, source->size() - source_at);
    std::memcpy(buffer, source->data() + source_at, n);
    source_at += n;
    return uint16_t(n);
}

uint16_t write_data(const uint8_t*, uint16_t count)
{
    return count;
}

void print_string(const char*) {}
void print_char(char) {}

const Seams seams{read_source, write_data, print_string, print_char};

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

void measure(const char* name, const std::string& text, int repeats)
{
    auto start = std::chrono::steady_clock::now();
    uint16_t errors = 0, stored = 0;
    for (int r = 0; r < repeats; ++r) {
        source = &text;
        source_at = 0;
        static Compilation c;
        c = Compilation{};
        start_compilation(c, seams);
        prime_reader(c);
        compile(c);
        errors = c.diagnostics.error_count;
        stored = c.output.count;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double megabytes = double(text.size()) * repeats / 1e6;
    std::printf("%-14s %9zu bytes x %4d  %8.1f MB/s  (%u errors, %u bytes stored per run)\n", name,
                text.size(), repeats, megabytes / seconds, errors, stored);
}

}  // namespace

int main()
{
#if defined(__SANITIZE_ADDRESS__)
    std::printf("(built with sanitizers: configure with -DKEYQUILL_SANITIZE=OFF for real figures)\n");
#endif
    measure("comment-heavy", comment_heavy(8u << 20), 3);
    measure("body-heavy", body_heavy(), 400);
}
