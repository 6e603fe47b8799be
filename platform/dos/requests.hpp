// Every INT 21h request the C++ test probes make (KEYTEST.COM, MPROBE.COM:
// every shipped program is assembly, its requests in requests.inc), one
// per DOS function, always inlined so that a call site pays only for the
// registers it loads.
//
// The contract every request keeps (its own comment adds what is special):
// - The function number goes into AH (or AX) as an immediate inside the
//   request; so do constants such as a fixed text's offset or a zero offset.
//   -m16 code pays a prefix for every 32-bit constant and pointer, so
//   addresses are passed as their 16-bit offsets.
// - A request DOS can refuse is named ..._fails and says whether DOS set
//   carry; AX as DOS left it comes back beside it in `ax`: the error code
//   after a failure, the value (handle, count, segment) otherwise.
// - Every register the service changes is an output or a clobber, and no
//   other: code built with -m16 keeps live values in full 32-bit registers
//   across an INT.
// - Pointers are offsets in DS. No request addresses the stack, so they work
//   with SS != DS.
// - ES equals DS while C++ runs; a request that loads ES puts it back from DS.
// - A form for another caller (a fixed place, another segment) is a second
//   request beside the first, not a copy elsewhere. New requests keep this
//   contract and join the section of their kind.
//
// Load-and-execute (4B00h) has no request here: DOS 2 keeps nothing but
// CS:IP across it, stack included, so only assembly that saves SS:SP
// itself can issue it (the player's program_entry.S, MPROBE's handlers).
#pragma once
#include <cstdint>

#define DOS_REQUEST inline __attribute__((always_inline))

namespace dos {

// A text's or buffer's offset in DS, as the 16-bit value DX takes.
DOS_REQUEST uint16_t offset_of(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

// ---- Console ------------------------------------------------------------

// 09h: prints up to the "$". DOS 2+ leaves AL = "$": AX changes.
DOS_REQUEST void print_string(const char* text)
{
    asm volatile("movb $0x09, %%ah\n\tint $0x21" : : "d"(offset_of(text)) : "ax", "memory");
}

// 02h: one character. AL comes back as the character: AX changes. A
// constant goes into DL as an immediate.
DOS_REQUEST void print_char(char c)
{
    if (__builtin_constant_p(c))
        asm volatile("movb %0, %%dl\n\tmovb $0x02, %%ah\n\tint $0x21" : : "i"(c) : "ax", "dx", "memory");
    else
        asm volatile("movb $0x02, %%ah\n\tint $0x21" : : "d"(c) : "ax", "memory");
}

// 08h: one character, no echo; Ctrl-C and Ctrl-Break are DOS's (INT 23h).
DOS_REQUEST char read_key()
{
    char c;
    asm volatile("movb $0x08, %%ah\n\tint $0x21" : "=a"(c) : : "memory");
    return c;
}

// 0Ah: buffer[0] = room including the CR; DOS fills buffer[1] (the count)
// and the characters. AH is ours: AX changes.
DOS_REQUEST void line_input(uint8_t* buffer)
{
    asm volatile("movb $0x0A, %%ah\n\tint $0x21" : : "d"(offset_of(buffer)) : "ax", "memory");
}

// 30h: AL = the major version (0 on DOS 1.x, which has no 30h); AH the
// minor; DOS 2-4 return zero in BX and CX, later ones the OEM and serial.
DOS_REQUEST uint8_t major_version()
{
    uint8_t major;
    asm volatile("movw $0x3000, %%ax\n\tint $0x21" : "=a"(major) : : "bx", "cx", "memory");
    return major;
}

// ---- Files --------------------------------------------------------------

// 3Ch: creates (or empties) the file; AX = the handle, copied to BX (where
// the file requests that follow take it) for `handle`. Attribute 0 is
// loaded by a 16-bit XOR, which GCC would write as a prefixed 32-bit one.
DOS_REQUEST bool create_fails(const char* name, uint16_t attributes, uint16_t& handle, uint16_t& ax)
{
    bool failed;
    if (__builtin_constant_p(attributes) && attributes == 0)
        asm volatile("xorw %%cx, %%cx\n\tmovb $0x3C, %%ah\n\tint $0x21\n\tmovw %%ax, %%bx"
                     : "=a"(ax), "=b"(handle), "=@ccc"(failed) : "d"(offset_of(name)) : "cx", "memory");
    else
        asm volatile("movb $0x3C, %%ah\n\tint $0x21\n\tmovw %%ax, %%bx"
                     : "=a"(ax), "=b"(handle), "=@ccc"(failed) : "c"(attributes), "d"(offset_of(name)) : "memory");
    return failed;
}

// 3Dh: AL = the access mode (a constant one an immediate with AH); AX =
// the handle.
DOS_REQUEST bool open_fails(const char* name, uint8_t mode, uint16_t& ax)
{
    bool failed;
    if (__builtin_constant_p(mode))
        asm volatile("movw %2, %%ax\n\tint $0x21"
                     : "=a"(ax), "=@ccc"(failed) : "i"(0x3D00 | mode), "d"(offset_of(name)) : "memory");
    else
        asm volatile("movb $0x3D, %%ah\n\tint $0x21"
                     : "=a"(ax), "=@ccc"(failed) : "a"(mode), "d"(offset_of(name)) : "memory");
    return failed;
}

// 3Eh.
DOS_REQUEST bool close_fails(uint16_t handle, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x3E, %%ah\n\tint $0x21" : "=a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
    return failed;
}

// 3Eh for every handle from `highest` down to 0, failures ignored (a
// handle that is not open is refused, and that is all): one loop, not a
// request per handle. The highest handle goes into BX as an immediate
// (GCC would load it with a prefixed 32-bit move).
DOS_REQUEST void close_down_from(uint16_t highest)
{
    asm volatile("movw %0, %%bx\n1:\tmovb $0x3E, %%ah\n\tint $0x21\n\tdecw %%bx\n\tjns 1b"
                 : : "i"(highest) : "ax", "bx", "cc", "memory");
}

// 3Fh: AX = the count read (0 at the end of the file).
DOS_REQUEST bool read_fails(uint16_t handle, void* buffer, uint16_t count, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x3F, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed) : "b"(handle), "c"(count), "d"(offset_of(buffer)) : "memory");
    return failed;
}

// 3Fh into a buffer whose place is known at link time, its offset an
// immediate.
DOS_REQUEST bool read_fixed_fails(uint16_t handle, void* buffer, uint16_t count, uint16_t& ax)
{
    bool failed;
    asm volatile("movw %3, %%dx\n\tmovw %w4, %%cx\n\tmovb $0x3F, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed) : "b"(handle), "i"(buffer), "ri"(count) : "cx", "dx", "memory");
    return failed;
}

// 3Fh to a fixed offset of another segment: DS is loaded from `segment` (a
// register or a DS-relative cell, read before the switch) for the one
// request.
DOS_REQUEST bool read_into_fails(const uint16_t& segment, uint16_t handle, const void* offset, uint16_t count,
                                 uint16_t& ax)
{
    bool failed;
    asm volatile("movw %3, %%dx\n\tmovw %w4, %%cx\n\tpushw %%ds\n\tmovw %w5, %%ds\n\t"
                 "movb $0x3F, %%ah\n\tint $0x21\n\tpopw %%ds"
                 : "=a"(ax), "=@ccc"(failed) : "b"(handle), "i"(offset), "ri"(count), "rm"(segment)
                 : "cx", "dx", "memory");
    return failed;
}

// 40h: AX = the count written; fewer than asked means the disk is full.
DOS_REQUEST bool write_fails(uint16_t handle, const void* buffer, uint16_t count, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x40, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed) : "b"(handle), "c"(count), "d"(offset_of(buffer)) : "memory");
    return failed;
}

// 41h.
DOS_REQUEST bool remove_fails(const char* name, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x41, %%ah\n\tint $0x21" : "=a"(ax), "=@ccc"(failed) : "d"(offset_of(name)) : "memory");
    return failed;
}

// 42h: the method (0 start, 1 here, 2 end) in AL, the offset in CX:DX;
// the new position comes back in DX:AX. A constant method goes in with AH
// as an immediate, and a zero offset then by 16-bit XORs.
DOS_REQUEST bool move_pointer_fails(uint16_t handle, uint8_t method, uint32_t offset, uint16_t& ax, uint16_t& dx)
{
    bool failed;
    if (!__builtin_constant_p(method))
        asm volatile("movb $0x42, %%ah\n\tint $0x21"
                     : "=a"(ax), "=d"(dx), "=@ccc"(failed)
                     : "a"(method), "b"(handle), "c"(uint16_t(offset >> 16)), "d"(uint16_t(offset))
                     : "memory");
    else if (__builtin_constant_p(offset) && offset == 0)
        asm volatile("xorw %%cx, %%cx\n\txorw %%dx, %%dx\n\tmovw %3, %%ax\n\tint $0x21"
                     : "=a"(ax), "=d"(dx), "=@ccc"(failed) : "i"(0x4200 | method), "b"(handle) : "cx", "memory");
    else
        asm volatile("movw %3, %%ax\n\tint $0x21"
                     : "=a"(ax), "=d"(dx), "=@ccc"(failed)
                     : "i"(0x4200 | method), "b"(handle), "c"(uint16_t(offset >> 16)), "d"(uint16_t(offset))
                     : "memory");
    return failed;
}

// 5700h: CX = the time word, DX = the date word.
DOS_REQUEST bool get_stamp_fails(uint16_t handle, uint16_t& time, uint16_t& date, uint16_t& ax)
{
    bool failed;
    asm volatile("movw $0x5700, %%ax\n\tint $0x21"
                 : "=a"(ax), "=c"(time), "=d"(date), "=@ccc"(failed) : "b"(handle) : "memory");
    return failed;
}

// 5701h: the time word in CX, the date word in DX.
DOS_REQUEST bool set_stamp_fails(uint16_t handle, uint16_t time, uint16_t date, uint16_t& ax)
{
    bool failed;
    asm volatile("movw $0x5701, %%ax\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed) : "b"(handle), "c"(time), "d"(date) : "memory");
    return failed;
}

// ---- Memory -------------------------------------------------------------

// 48h: AX = the new block's segment; after a failure BX holds the largest
// block free, so BX changes.
DOS_REQUEST bool allocate_fails(uint16_t paragraphs, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x48, %%ah\n\tint $0x21" : "=a"(ax), "=@ccc"(failed), "+b"(paragraphs) : : "memory");
    return failed;
}

// 48h for 65,535 paragraphs, more than DOS ever has free: it fails with BX
// the largest block free, which is returned.
DOS_REQUEST uint16_t largest_free_block()
{
    uint16_t ax, paragraphs = 0xFFFF;
    asm volatile("movb $0x48, %%ah\n\tint $0x21" : "=a"(ax), "+b"(paragraphs) : : "cc", "memory");
    return paragraphs;
}

// 4Ah on the program's own block, which is ES (= DS) already; after a
// failure BX holds the most the block could grow to, so BX changes.
DOS_REQUEST bool resize_own_block_fails(uint16_t paragraphs, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x4A, %%ah\n\tint $0x21" : "=a"(ax), "=@ccc"(failed), "+b"(paragraphs) : : "memory");
    return failed;
}

// 49h: the block is ES for the request; ES is put back from DS.
DOS_REQUEST bool release_fails(uint16_t segment, uint16_t& ax)
{
    bool failed;
    asm volatile("movw %w2, %%es\n\tmovb $0x49, %%ah\n\tint $0x21\n\tpushw %%ds\n\tpopw %%es"
                 : "=a"(ax), "=@ccc"(failed) : "r"(segment) : "memory");
    return failed;
}

// ---- Ending -------------------------------------------------------------

// 4Ch: a constant code goes in with the function as one immediate.
[[noreturn]] DOS_REQUEST void terminate(uint8_t code)
{
    if (__builtin_constant_p(code))
        asm volatile("movw %0, %%ax\n\tint $0x21" : : "i"(0x4C00 | code));
    else
        asm volatile("movb $0x4C, %%ah\n\tint $0x21" : : "a"(code));
    __builtin_unreachable();
}

// 31h: ends keeping `paragraphs` of the program's own block resident.
[[noreturn]] DOS_REQUEST void keep(uint8_t code, uint16_t paragraphs)
{
    asm volatile("movb $0x31, %%ah\n\tint $0x21" : : "a"(code), "d"(paragraphs));
    __builtin_unreachable();
}

// INT 20h: DOS 1.x has no 4Ch; it ends a program whose CS is its PSP, as
// in a .COM.
[[noreturn]] DOS_REQUEST void terminate_dos1()
{
    asm volatile("int $0x20");
    __builtin_unreachable();
}

}  // namespace dos

#undef DOS_REQUEST
