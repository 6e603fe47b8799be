// A strict 8086 instruction decoder: the length of one instruction as a 386
// in real mode reads it (so a scan stays in step over newer code), and
// whether the first processors know it. Anything the 8086 does not define
// is beyond it: 0Fh (POP CS there, the two-byte opcodes later), the 66h,
// 67h, 64h and 65h prefixes, segment registers 4-7, the 186 and 286 opcodes
// and the holes of the 8086's own table. An instruction the 8086 runs also
// carries its 8088 clock count (i8086_clocks.hpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include "tests/support/i8086_clocks.hpp"

namespace i8086 {

struct Instruction {
    size_t length = 0;         // 0: the bytes end inside the instruction
    const char* beyond = nullptr;  // why an 8086 cannot run it; nullptr when it can
    Clocks clocks;             // on an 8088; zero for an instruction beyond the 8086
    bool on_8086() const { return length != 0 && beyond == nullptr; }
};

Instruction decode(std::span<const uint8_t> bytes);

// The longest instruction a 386 accepts; a reader may stop there.
inline constexpr size_t longest = 15;

}  // namespace i8086
