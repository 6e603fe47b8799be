// The installer segment opens with what the image builder fills in once the
// sizes of this build's files are known: the entry offset, then where each
// write request's bytes lie in the load image. DOS relocates the segment
// words at load time, so the installer writes straight from them.
#pragma once
#include <cstdint>

namespace installer {

struct Piece {
    uint16_t offset;
    uint16_t segment;  // relative to the load image until DOS relocates it
    uint16_t length;
};
static_assert(sizeof(Piece) == 6);

// One write request each; the manual needs two (a request carries at most
// 65,535 bytes).
enum PieceIndex : uint8_t {
    macro_piece,
    compiler_piece,
    manual_first_piece,
    manual_second_piece,
    printdoc_piece,
    piece_count
};

inline constexpr uint16_t entry_word_offset = 0;  // in the installer segment
inline constexpr uint16_t pieces_offset = 2;
inline constexpr uint16_t max_write = 65535;

}  // namespace installer
