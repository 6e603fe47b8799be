// The interrupt flag and the running code's segment, for code that reaches
// other segments: ES must equal DS while C++ runs (compiler-made string
// instructions use ES:DI), so that code goes through FS.
#pragma once
#include <cstdint>

namespace sys {

inline void interrupts_off() { asm volatile("cli" ::: "memory"); }
inline void interrupts_on() { asm volatile("sti" ::: "memory"); }

inline uint16_t code_segment()
{
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

}  // namespace sys
