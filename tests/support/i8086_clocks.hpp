// The 8088's clock count of one 8086 instruction form, from Intel's 8086
// timing table: base clocks, effective-address time for a memory operand,
// 2 per segment override, and 4 more per word the instruction moves over
// the 8088's 8-bit bus. Parts that depend on the run (a jump taken, the
// repetitions of a REP string instruction, the bits of a shift by CL) are
// given apart, for the emulated PC to add. The model and what it leaves out
// are stated in i8086_clocks.cpp.
#pragma once
#include <cstdint>

namespace i8086 {

struct Clocks {
    uint16_t base = 0;           // the whole count, or its fixed part where the count depends on the run
    uint8_t taken = 0;           // added when a conditional jump, LOOP, JCXZ or INTO transfers control
    uint8_t per_repetition = 0;  // REP string instruction: added per repetition
    uint8_t per_bit = 0;         // shift or rotate by CL: added per bit of CL
    bool operator==(const Clocks&) const = default;
};

// One instruction as the decoder read it: its prefixes, opcode and ModRM.
struct Form {
    uint8_t opcode = 0;          // the byte after the prefixes
    bool has_modrm = false;
    uint8_t mod = 0, reg = 0, rm = 0;
    uint8_t segment_overrides = 0;
    bool rep = false;            // F2h or F3h
    bool lock = false;           // F0h
};

// The clocks of an instruction the 8086 defines (anything else: all zero).
Clocks clocks_8088(const Form& form);

}  // namespace i8086
