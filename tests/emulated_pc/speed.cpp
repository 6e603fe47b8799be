// Prints the emulated PC's speed: instructions per second on a counting
// loop, on KEYTEST.COM's round trip (mostly DOS and BIOS calls) and on
// COMPILER.COM compiling a realistic source.
#include <chrono>
#include <cstdio>
#include <string>
#include "machine.hpp"

namespace {

double seconds_of(const auto& work)
{
    auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// 40 short macros as people write them: a key with a comment, a body of
// text and {NAMES}, a comment line between them.
std::string forty_macros()
{
    std::string s = "{BREAK}={ON}\r\n{MACROTOGGLE}={ALT F10}\r\n";
    for (int m = 0; m < 40; ++m) {
        const std::string key = m < 26 ? std::string(m % 2 ? "alt " : "ALT") + char('A' + m)
                                       : (m < 36 ? "F" : "SHIFT F") + std::to_string(m < 36 ? m - 25 : m - 35);
        s += "{KEY}={" + key + "} macro " + std::to_string(m) + "\r\n{START}cd \\work{ENTER}"
             "dir /w{Enter}{F3}{HOME}copy a:*.* b:{ENTER}{STOP}\r\n; the next one\r\n";
    }
    return s;
}

}  // namespace

int main()
{
    machine::Scenario loop;
    loop.files = {{"C:\\LOOP.COM", {0xFB, 0x40, 0xEB, 0xFD}}};  // sti; inc ax; jmp back
    loop.program = "LOOP.COM";
    loop.budget = 100'000'000;
    machine::Outcome o;
    double t = seconds_of([&] { o = machine::run(loop); });
    std::printf("machine: %llu instructions of a loop in %.2f s: %.1f M instructions per second\n",
                static_cast<unsigned long long>(o.instructions), t, o.instructions / t / 1e6);

    // The same loop as MACRO.COM: every instruction goes through the 8086 audit.
    loop.files = {{"C:\\MACRO.COM", {0xFB, 0x40, 0xEB, 0xFD}}};
    loop.program = "MACRO.COM";
    t = seconds_of([&] { o = machine::run(loop); });
    std::printf("machine: %llu instructions of that loop audited as MACRO.COM in %.2f s: %.1f M instructions per second\n",
                static_cast<unsigned long long>(o.audited_instructions), t, o.audited_instructions / t / 1e6);

    machine::Scenario keytest;
    keytest.files = {machine::dos_file("KEYTEST.COM")};
    keytest.program = "KEYTEST.COM";
    keytest.tail = " 5=3B00 5=1E61 1 1 0 0 5=2064 11 10 2";
    const int runs = 200;
    uint64_t total = 0;
    t = seconds_of([&] {
        for (int i = 0; i < runs; ++i) total += machine::run(keytest).instructions;
    });
    std::printf("machine: %d KEYTEST.COM runs (%llu instructions each) in %.2f s: %.2f ms per run\n", runs,
                static_cast<unsigned long long>(total / runs), t, t * 1000 / runs);
    std::printf("machine: KEYTEST.COM runs, a new PC each: %.2f M instructions per second\n", total / t / 1e6);

    machine::Scenario compile;
    const std::string source = forty_macros();
    compile.files = {machine::dos_file("COMPILER.COM"), {"C:\\EX.SRC", {source.begin(), source.end()}}};
    compile.program = "COMPILER.COM";
    compile.tail = " EX EX";
    const int compiles = 20;
    total = 0;
    t = seconds_of([&] {
        for (int i = 0; i < compiles; ++i) {
            machine::Outcome c = machine::run(compile);
            if (c.exit_code != 0) std::printf("machine: COMPILER.COM failed (exit code %d)\n", c.exit_code);
            total += c.instructions;
        }
    });
    std::printf("machine: %d COMPILER.COM runs of a %zu-byte source (%llu instructions each) in %.2f s: "
                "%.1f M instructions per second\n",
                compiles, source.size(), static_cast<unsigned long long>(total / compiles), t, total / t / 1e6);
}
