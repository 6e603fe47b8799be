#include "process.hpp"

namespace sys {

Result allocate(uint16_t paragraphs)
{
    uint16_t ax, bx;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx), "=@ccc"(carry)
                 : "a"(uint16_t(0x4800)), "b"(paragraphs) : "memory");
    return carry ? Result{0, ax} : Result{ax, 0};
}

uint16_t release(uint16_t segment)
{
    uint16_t ax;
    bool carry;
    asm volatile("movw %w3, %%es\n\tint $0x21\n\tpushw %%ds\n\tpopw %%es"
                 : "=a"(ax), "=@ccc"(carry) : "a"(uint16_t(0x4900)), "r"(segment) : "memory");
    return carry ? ax : 0;
}

uint16_t resize(uint16_t segment, uint16_t paragraphs)
{
    uint16_t ax, bx;
    bool carry;
    asm volatile("movw %w4, %%es\n\tint $0x21\n\tpushw %%ds\n\tpopw %%es"
                 : "=a"(ax), "=b"(bx), "=@ccc"(carry)
                 : "a"(uint16_t(0x4A00)), "r"(segment), "b"(paragraphs) : "memory");
    return carry ? ax : 0;
}

uint16_t execute(const char* program, ExecBlock* block)
{
    // DOS 3 loses BX and DX across 4B00h, and DOS 2 every register but
    // CS:IP, its stack included: only a caller that saves SS:SP, EBP and
    // the segment registers itself (as the player does) may use this on DOS 2.
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(ax), "=@ccc"(carry), "+d"(program), "+b"(block)
                 : "a"(uint16_t(0x4B00))
                 : "memory", "ecx", "esi", "edi");
    return carry ? ax : 0;
}

void keep(uint8_t code, uint16_t paragraphs)
{
    asm volatile("int $0x21" : : "a"(uint16_t(0x3100 | code)), "d"(paragraphs));
    __builtin_unreachable();
}

}  // namespace sys
