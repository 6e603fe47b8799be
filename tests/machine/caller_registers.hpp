// The registers a test caller hands to a handler: every register a
// distinct pattern, so that a handler that changes one, or swaps two, shows.
#pragma once
#include <cstdint>
#include "machine.hpp"

namespace machine {

inline Registers caller_registers(uint32_t eax, uint32_t ecx, uint32_t eflags)
{
    Registers in;
    in.eax = eax;
    in.ebx = 0xB3B2B1B0;
    in.ecx = ecx;
    in.edx = 0xD3D2D1D0;
    in.esi = 0x53525150;
    in.edi = 0xE3E2E1E0;
    in.ebp = 0x7B7A7978;
    in.esp = 0x0000FFF0;
    in.ss = 0x8000;
    in.ds = 0x1111;
    in.es = 0x2222;
    in.fs = 0x3333;
    in.gs = 0x4444;
    in.eflags = eflags;
    return in;
}

}  // namespace machine
