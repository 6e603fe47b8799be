// How the compile's cost grows with the source: realistic sources of 1 KB to
// 60 KB (comments, 50 macros with text and keys; fewer in the smallest),
// each compiled by
// COMPILER.COM in the emulated PC (instructions beyond a run on a minimal
// source) and by the host core (time per run). Prints one table.
#include <chrono>
#include <cstdio>
#include <string>
#include "realistic_source.hpp"
#include "compiler/memory_compile.hpp"
#include "machine.hpp"

namespace {

machine::Scenario compiler_run(const std::string& source)
{
    machine::Scenario s;
    s.program = "C:\\COMPILER.COM";
    s.tail = " EX EX";
    s.files = {machine::dos_file("COMPILER.COM"),
               machine::File{"C:\\EX.SRC", std::vector<uint8_t>(source.begin(), source.end())}};
    return s;
}

double host_microseconds(const std::string& source)
{
    int runs = 0;
    auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    do {
        keyquill::compiler::compile_in_memory(source);
        ++runs;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 0.2);
    return seconds / runs * 1e6;
}

}  // namespace

int main()
{
    uint64_t fixed = machine::run(compiler_run("{BREAK}={ON}{KEY}{F1}{START}a{STOP}")).instructions;
    std::printf("compiler scaling: source bytes, macros, COMPILER.COM instructions (per byte), host microseconds (MB/s)\n");
    for (size_t kb : {1, 2, 4, 8, 16, 32, 48, 60}) {
        std::string source = bench::realistic_source(kb * 1024);
        machine::Outcome out = machine::run(compiler_run(source));
        keyquill::compiler::MemoryCompile host = keyquill::compiler::compile_in_memory(source);
        if (out.exit_code != 0 || host.errors) {
            std::printf("%6zu bytes: the compile failed (exit code %u, %u host errors)\n%s\n", source.size(),
                        out.exit_code, unsigned(host.errors), out.console.c_str());
            return 1;
        }
        uint64_t spent = out.instructions - fixed;
        double micro = host_microseconds(source);
        std::printf("%6zu bytes  %2zu macros  %9llu instructions (%5.1f per byte)  %8.1f us (%6.1f MB/s)  %5u bytes stored\n",
                    source.size(), std::min<size_t>(50, kb * 1024 / 160), static_cast<unsigned long long>(spent),
                    double(spent) / double(source.size()), micro, double(source.size()) / micro, unsigned(host.data.size()));
    }
}
