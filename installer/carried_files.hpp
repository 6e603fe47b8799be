// The four files the installer writes, in writing order, with their fixed
// stamps (DOS packed time and date words). The image builder and the
// floppy image use the same table, so every copy carries the same stamps.
#pragma once
#include <cstdint>
#include "installer/carried_pieces.hpp"

namespace installer {

struct CarriedFile {
    const char* name;     // as written: drive and root directory
    uint16_t time;
    uint16_t date;
    uint8_t first_piece;
    uint8_t pieces;
};

inline constexpr CarriedFile carried_files[] = {
    {"A:\\MACRO.COM", 0x7D01, 0x0EF5, macro_piece, 1},      // 1987-07-21 15:40:02
    {"A:\\COMPILER.COM", 0xB8F5, 0x0EF2, compiler_piece, 1}, // 1987-07-18 23:07:42
    {"A:\\KEYQUILL.DOC", 0x9225, 0x0EF2, manual_first_piece, 2}, // 1987-07-18 18:17:10
    {"A:\\PRINTDOC.BAT", 0xBC8A, 0x0EF1, printdoc_piece, 1}, // 1987-07-17 23:36:20
};

}  // namespace installer
