// Memory in other segments and the interrupt vector table. ES must equal DS
// while C++ runs (compiler-made string instructions use ES:DI), so other
// segments are reached through FS.
#pragma once
#include <cstdint>

namespace sys {

struct FarPointer {
    uint16_t offset;
    uint16_t segment;
    bool operator==(const FarPointer&) const = default;
};

inline uint8_t far_read8(uint16_t segment, uint16_t offset)
{
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(segment), "b"(offset) : "memory");
    return v;
}

inline uint16_t far_read16(uint16_t segment, uint16_t offset)
{
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(segment), "b"(offset) : "memory");
    return v;
}

inline void far_write8(uint16_t segment, uint16_t offset, uint8_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "q"(value) : "memory");
}

inline void far_write16(uint16_t segment, uint16_t offset, uint16_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

inline void interrupts_off() { asm volatile("cli" ::: "memory"); }
inline void interrupts_on() { asm volatile("sti" ::: "memory"); }

// Vector n lies at 0:4n, offset word first. Callers hold interrupts off
// around a read-test-write so no handler sees half a vector.
// Both words move in one 32-bit access.
inline FarPointer vector(uint8_t n)
{
    uint32_t v;
    asm volatile("pushw $0\n\tpopw %%fs\n\tmovl %%fs:(%1), %0" : "=r"(v) : "b"(uint16_t(n * 4)) : "memory");
    return FarPointer{uint16_t(v), uint16_t(v >> 16)};
}

inline void set_vector(uint8_t n, FarPointer to)
{
    const uint32_t v = uint32_t(to.segment) << 16 | to.offset;
    asm volatile("pushw $0\n\tpopw %%fs\n\tmovl %0, %%fs:(%1)" : : "r"(v), "b"(uint16_t(n * 4)) : "memory");
}

inline uint16_t code_segment()
{
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

}  // namespace sys
