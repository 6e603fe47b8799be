// The installer's banner. It lives in the stack segment at the front of the
// image, behind CR LF LF and followed by 1Ah, so TYPE KEYQUILL.EXE shows it
// and stops; the installer prints it from there.
#pragma once

namespace installer {

inline constexpr char banner[] =
    "Keyquill; Version 1.00\r\n"
    "System File Installator\r\n"
    "Written by the Keyquill authors\r\n"
    "\n"
    "Freeware: copy it and share it freely.\r\n"
    "Read KEYQUILL.DOC for the full terms.\r\n"
    "\n$";

inline constexpr unsigned banner_offset = 3;      // after CR LF LF
inline constexpr unsigned stack_segment_size = 0x160;
inline constexpr unsigned stack_top = 0x15A;

}  // namespace installer
