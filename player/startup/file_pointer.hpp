// Moving the data file's pointer (42h) to its start or its end, offset 0.
// The platform's seek returns an 8-byte record, which GCC aligns by
// realigning the whole frame; start-up's stack is 100 bytes.
#pragma once
#include <cstdint>

// 0 and the new position, or the DOS error code.
[[gnu::always_inline]] inline uint16_t move_file_pointer(uint16_t handle, uint8_t method, uint32_t& position)
{
    uint16_t ax, dx, error;
    // offset 0 in CX:DX; error: AX where DOS sets carry, else 0 (CX comes
    // back as the mask)
    asm volatile("movw %4, %%ax\n\txorw %%cx, %%cx\n\txorw %%dx, %%dx\n\tint $0x21\n\t"
                 "sbbw %2, %2\n\tandw %0, %2"
                 : "=&a"(ax), "=&d"(dx), "=&c"(error)
                 : "b"(handle), "i"(0x4200 | method) : "memory", "cc");
    position = uint32_t(dx) << 16 | ax;
    return error;
}
