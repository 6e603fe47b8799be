// The bytes of a data file for tests: the options byte, the toggle key word,
// then each macro's key words (its macro key first) and a 0 word.
#pragma once
#include <cstdint>
#include <vector>

namespace test_support {

inline std::vector<uint8_t> data_file(uint8_t options, uint16_t toggle,
                                      const std::vector<std::vector<uint16_t>>& macros)
{
    std::vector<uint8_t> out{options, uint8_t(toggle), uint8_t(toggle >> 8)};
    for (auto& words : macros) {
        for (uint16_t w : words) out.insert(out.end(), {uint8_t(w), uint8_t(w >> 8)});
        out.insert(out.end(), {0, 0});
    }
    return out;
}

}  // namespace test_support
