// One compile of a source held in memory, the way the driver runs the
// compiler core: the decompiler's own proof, its tests and fuzzer, and what
// the host benches time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace keyquill::compiler {

struct MemoryCompile {
    bool clean;                 // no error reported
    uint16_t errors;            // errors reported
    std::vector<uint8_t> data;  // every byte stored (on DOS deleted unless clean)
    std::string console;        // the reports, as printed
};

MemoryCompile compile_in_memory(const std::string& source);

}  // namespace keyquill::compiler
