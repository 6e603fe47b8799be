// One compile of a source held in memory, the way the driver runs the
// compiler core, for the decompiler's own proof and for tests and fuzzers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace keyquill::tools {

struct MemoryCompile {
    bool clean;                 // no error reported
    std::vector<uint8_t> data;  // every byte stored (on DOS deleted unless clean)
    std::string console;        // the reports, as printed
};

MemoryCompile compile_in_memory(const std::string& source);

}  // namespace keyquill::tools
