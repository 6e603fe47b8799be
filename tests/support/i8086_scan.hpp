// The static 8086 scan: the code sections of a linked image, decoded
// routine by routine (a routine runs from one symbol, or its section's
// start, to the next), every instruction beyond the 8086 named.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>
#include "tests/support/linker_map.hpp"

namespace i8086 {

struct Finding {
    std::string routine;        // nearest symbol at or before, else the section
    uint32_t address = 0;       // as the map counts
    uint32_t routine_offset = 0;
    std::vector<uint8_t> bytes; // the instruction, or what is left of the routine
    std::string why;
};

struct ScanReport {
    unsigned instructions = 0;
    std::vector<Finding> beyond;     // instructions an 8086 cannot run
    std::vector<Finding> misread;    // an instruction runs across a routine's end: data inside code?
};

// Map addresses of the code to scan: a stretch of an image (its filter code),
// or the 8086 part of an image whose rest needs a 386.
struct Extent {
    uint32_t begin = 0;
    uint32_t end = std::numeric_limits<uint32_t>::max();
};

// `origin`: the map address of the image's first byte (100h for a .COM).
ScanReport scan(std::span<const uint8_t> image, uint32_t origin, const linker_map::Map& map,
                const std::function<bool(const linker_map::InputSection&)>& is_code, Extent extent = {});

}  // namespace i8086
