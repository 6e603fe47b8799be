// DOS memory blocks and processes (48h, 49h, 4Ah, 4B00h, 31h): used by the
// player only, so they live beside the shared service API, not in it.
#pragma once
#include <cstdint>
#include "services.hpp"

namespace sys {

// DOS's execute-program parameter block for 4B00h.
struct ExecBlock {
    uint16_t environment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};
static_assert(sizeof(ExecBlock) == 14);

Result allocate(uint16_t paragraphs);                  // 48h: the segment
uint16_t release(uint16_t segment);                    // 49h
uint16_t resize(uint16_t segment, uint16_t paragraphs);  // 4Ah
uint16_t execute(const char* program, ExecBlock* block);  // 4B00h
[[noreturn]] void keep(uint8_t code, uint16_t paragraphs);  // 31h

}  // namespace sys
