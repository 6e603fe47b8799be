// The installer's DOS requests, each a few instructions inline. -m16 code
// pays a prefix for every 32-bit constant, pointer and call, so these load
// AH and fixed addresses as 16-bit immediates and read a piece's fields
// with 16-bit addressing.
#pragma once
#include <cstddef>
#include <cstdint>
#include "installer/carried_pieces.hpp"

namespace installer {

// A write that wrote fewer bytes than asked; no DOS code has this value.
inline constexpr uint16_t disk_full = 0xFFFF;

#define INSTALLER_REQUEST inline __attribute__((always_inline))

// 09h with a fixed "$"-terminated text.
INSTALLER_REQUEST void print(const char* text)
{
    asm volatile("movw %0, %%dx\n\tmovb $0x09, %%ah\n\tint $0x21" : : "i"(text) : "ax", "dx", "memory");
}

// 09h with a text chosen at run time.
INSTALLER_REQUEST void print_chosen(const char* text)
{
    asm volatile("movb $0x09, %%ah\n\tint $0x21" : : "d"(text) : "ax", "memory");
}

INSTALLER_REQUEST void print_char(char c)
{
    asm volatile("movb $0x02, %%ah\n\tint $0x21" : : "d"(c) : "ax", "memory");
}

// 02h for each character of a zero-terminated name, at most `longest`.
INSTALLER_REQUEST void print_name(const char* name, uint16_t longest)
{
    asm volatile("movw %[longest], %%cx\n"
                 "1:\tlodsb\n\t"
                 "testb %%al, %%al\n\t"
                 "jz 2f\n\t"
                 "movb %%al, %%dl\n\t"
                 "movb $0x02, %%ah\n\t"
                 "int $0x21\n\t"
                 "loop 1b\n"
                 "2:"
                 : "+S"(name) : [longest] "i"(longest) : "ax", "cx", "dx", "cc", "memory");
}

// 08h: no echo; Ctrl-C is DOS's.
INSTALLER_REQUEST char read_key()
{
    char c;
    asm volatile("movb $0x08, %%ah\n\tint $0x21" : "=a"(c) : : "memory");
    return c;
}

// 30h: AL = major version (0 on DOS 1.x).
INSTALLER_REQUEST uint8_t dos_major_version()
{
    uint8_t major;
    asm volatile("movw $0x3000, %%ax\n\tint $0x21" : "=a"(major) : : "bx", "cx", "memory");
    return major;
}

// The file requests report failure in carry, with the DOS code (or, for a
// write, disk_full) in `code`; the caller jumps on carry alone.

// 3Ch with attribute 0.
INSTALLER_REQUEST bool create(const char* name, uint16_t& handle, uint16_t& code)
{
    bool failed;
    asm volatile("xorw %%cx, %%cx\n\tmovb $0x3C, %%ah\n\tint $0x21\n\tmovw %%ax, %%bx"
                 : "=a"(code), "=b"(handle), "=@ccc"(failed) : "d"(name) : "cx", "memory");
    return failed;
}

// 40h straight from the place in the image that the piece at `piece` (its
// address in the piece table, which installer.ld keeps at a fixed place of
// this segment) names, DS switched for the one request; `piece` steps to
// the next. Fewer bytes written than asked borrow in the compare, which
// makes the short write a failure too.
INSTALLER_REQUEST bool write_piece(uint16_t handle, uint16_t& piece, uint16_t& code)
{
    static_assert(sizeof(Piece) == 6 && offsetof(Piece, offset) == 0 && offsetof(Piece, segment) == 2 &&
                  offsetof(Piece, length) == 4);
    bool failed;
    asm volatile("movw 4(%%si), %%cx\n\t"
                 "movw (%%si), %%dx\n\t"
                 "pushw %%ds\n\t"
                 "movw 2(%%si), %%ds\n\t"
                 "movb $0x40, %%ah\n\t"
                 "int $0x21\n\t"
                 "popw %%ds\n\t"
                 "leaw 6(%%si), %%si\n\t"
                 "jc 1f\n\t"
                 "cmpw -2(%%si), %%ax\n\t"
                 "movw %[full], %%ax\n"
                 "1:"
                 : "=a"(code), "+S"(piece), "=@ccc"(failed)
                 : "b"(handle), [full] "i"(disk_full)
                 : "cx", "dx", "memory");
    return failed;
}

// 5701h: the packed time and date words.
INSTALLER_REQUEST bool set_stamp(uint16_t handle, uint16_t time, uint16_t date, uint16_t& code)
{
    bool failed;
    asm volatile("movw $0x5701, %%ax\n\tint $0x21"
                 : "=a"(code), "=@ccc"(failed) : "b"(handle), "c"(time), "d"(date) : "memory");
    return failed;
}

// 3Eh.
INSTALLER_REQUEST bool close(uint16_t handle, uint16_t& code)
{
    bool failed;
    asm volatile("movb $0x3E, %%ah\n\tint $0x21" : "=a"(code), "=@ccc"(failed) : "b"(handle) : "memory");
    return failed;
}

// 4Ch with a fixed code.
[[noreturn]] INSTALLER_REQUEST void exit(uint8_t code)
{
    asm volatile("movw %0, %%ax\n\tint $0x21" : : "i"(0x4C00 | code));
    __builtin_unreachable();
}

// The banner stands in the stack segment (see banner.hpp).
INSTALLER_REQUEST void print_banner(uint16_t offset)
{
    asm volatile("pushw %%ds\n\t"
                 "pushw %%ss\n\t"
                 "popw %%ds\n\t"
                 "movw %0, %%dx\n\t"
                 "movb $0x09, %%ah\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : : "i"(offset) : "ax", "dx", "memory");
}

#undef INSTALLER_REQUEST

}  // namespace installer
