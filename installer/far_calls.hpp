// The DOS requests that reach beyond the installer's own segment. C++ runs
// with DS = ES = that segment (SS is the image's stack segment), so each of
// these switches DS for its one request and puts it back.
#pragma once
#include <cstdint>
#include "services.hpp"
#include "installer/carried_pieces.hpp"

namespace installer {

// Write (40h) straight from the piece's place in the image.
inline sys::Result write_piece(uint16_t handle, const Piece& piece)
{
    uint16_t ax;
    bool carry;
    asm volatile("pushw %%ds\n\t"
                 "movw %w[segment], %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x4000)), "b"(handle), "c"(piece.length), "d"(piece.offset),
                   [segment] "S"(piece.segment)
                 : "memory");
    return carry ? sys::Result{0, ax} : sys::Result{ax, 0};
}

// The banner stands in the stack segment (see banner.hpp).
inline void print_banner(uint16_t offset)
{
    asm volatile("pushw %%ds\n\t"
                 "pushw %%ss\n\t"
                 "popw %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(uint16_t(0x0900)), "d"(offset)
                 : "memory");
}

}  // namespace installer
