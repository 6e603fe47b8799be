// INT 21h requests about file names, each always inline. Register contract:
//   19h  get current drive:   -> AL = drive (0 = A)
//   47h  current directory:   DL = drive (0 = current, 1 = A), DS:SI = 64-byte
//                             buffer -> its path without drive and leading "\";
//                             CF set: AX = error code
//   60h  canonical name:      DS:SI = name, ES:DI = 128-byte buffer -> the
//                             full name DOS means by it (DOS 3.0 and later);
//                             CF set: AX = error code
// Every other register is kept. A .COM runs with ES = DS, so ES:DI is DI.
#pragma once
#include <cstdint>

namespace sys::dos {

[[gnu::always_inline]] inline uint8_t current_drive()
{
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"(uint16_t(0x1900)));
    return uint8_t(ax);
}

// 0 on success, else the DOS error code.
[[gnu::always_inline]] inline uint16_t current_directory(uint8_t drive, char* buffer)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x4700)), "d"(uint16_t(drive)), "S"(buffer) : "memory");
    return carry ? ax : 0;
}

// 0 on success, else the DOS error code.
[[gnu::always_inline]] inline uint16_t canonical_name(const char* name, char* buffer)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x6000)), "S"(name), "D"(buffer) : "memory");
    return carry ? ax : 0;
}

}  // namespace sys::dos
