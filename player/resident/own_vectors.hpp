// Interrupt vectors that designate (or are to designate) one of the
// player's own handlers: the segment is always the running code's, so
// only the offset is passed. Callers keep interrupts off around a test and
// its write.
#pragma once
#include <cstdint>

inline constexpr uint8_t keyboard_vector = 0x16;
inline constexpr uint8_t break_vector = 0x1B;
inline constexpr uint8_t ctrl_c_vector = 0x23;
inline constexpr uint8_t critical_vector = 0x24;

inline bool vector_is_ours(uint8_t n, uint16_t offset)
{
    bool ours;
    asm volatile("pushw $0\n\tpopw %%fs\n\tcmpw %w1, %%fs:(%2)\n\tjne 1f\n\t"
                 "movw %%cs, %w1\n\tcmpw %w1, %%fs:2(%2)\n1:"
                 : "=@ccz"(ours), "+r"(offset) : "b"(uint16_t(n * 4)) : "memory");
    return ours;
}

inline void point_vector_at_us(uint8_t n, uint16_t offset)
{
    asm volatile("pushw $0\n\tpopw %%fs\n\tmovw %w0, %%fs:(%1)\n\tmovw %%cs, %%fs:2(%1)"
                 : : "r"(offset), "b"(uint16_t(n * 4)) : "memory");
}

template <class Handler>
uint16_t offset_of(Handler* handler)
{
    return uint16_t(reinterpret_cast<uintptr_t>(handler));
}
