// MPROBE.COM's reach into the vector table: the vectors it hooks, at their
// fixed places through FS = 0; a handler of its own is named by its entry
// point, the segment always being the running code's.
// Callers keep interrupts off around a test and its write. Always inlined:
// the vector's place and the handler's offset go into the instructions.
#pragma once
#include <bit>
#include <cstdint>
#include "player/model/resident_state.hpp"

inline constexpr uint8_t keyboard_vector = 0x16;
inline constexpr uint8_t break_vector = 0x1B;
inline constexpr uint8_t ctrl_c_vector = 0x23;
inline constexpr uint8_t critical_vector = 0x24;

using Handler = void();

// The vector table through FS = 0 for a run of reads and writes (start-up's
// hooking with interrupts off, the unload's put-backs): FS is set once, and
// nothing else may move it while the object is in use (the interrupt
// entries save and restore it).
struct VectorTable {
    [[gnu::always_inline]] VectorTable() { asm volatile("pushw $0\n\tpopw %%fs" : : : "memory"); }

    [[gnu::always_inline]] FarAddress operator[](uint8_t n) const
    {
        uint32_t v;
        asm volatile("movl %%fs:%c1, %0" : "=r"(v) : "i"(n * 4) : "memory");
        return std::bit_cast<FarAddress>(v);
    }

    [[gnu::always_inline]] void point_at_us(uint8_t n, Handler* handler) const
    {
        asm volatile("movw %1, %%fs:%c0\n\tmovw %%cs, %%fs:%c0+2" : : "i"(n * 4), "i"(handler) : "memory");
    }

    // Puts `previous` into vector n if it still designates `handler`, with
    // interrupts off from the test to the write; says whether it did.
    [[gnu::always_inline]] bool put_back_if_ours(uint8_t n, Handler* handler, FarAddress previous) const
    {
        bool ours;
        uint16_t cs;
        asm volatile("cli\n\tcmpw %3, %%fs:%c2\n\tjne 1f\n\t"
                     "movw %%cs, %1\n\tcmpw %1, %%fs:%c2+2\n\tjne 1f\n\tmovl %4, %%fs:%c2\n1:\tsti"
                     : "=@ccz"(ours), "=&r"(cs)
                     : "i"(n * 4), "i"(handler), "r"(std::bit_cast<uint32_t>(previous))
                     : "memory");
        return ours;
    }
};
