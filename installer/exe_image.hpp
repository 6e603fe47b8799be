// Lays out KEYQUILL.EXE from the files this build made: the stack segment
// with the banner, PRINTDOC.BAT, each .COM at 100h of its own segment, the
// installer segment, the manual; then the MZ header with the relocations of
// the segment words the installer loads to reach each piece.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace installer {

using Bytes = std::vector<uint8_t>;

struct PackageInputs {
    Bytes segment;   // the linked installer segment
    Bytes macro;     // MACRO.COM
    Bytes compiler;  // COMPILER.COM
    Bytes manual;    // KEYQUILL.DOC
    Bytes printdoc;  // PRINTDOC.BAT
};

// Where things lie in the load image (byte offsets from its start).
struct ExeLayout {
    uint32_t printdoc = 0;
    uint32_t macro_segment = 0, compiler_segment = 0;  // their PSP areas; each file at +100h
    uint32_t installer = 0;
    uint32_t manual = 0;
    uint32_t image_size = 0;
};

inline constexpr unsigned header_size = 512;
inline constexpr unsigned relocation_table = 0x1E;
inline constexpr unsigned psp_size = 0x100;

ExeLayout layout_for(const PackageInputs& inputs);

// The whole .EXE file; on unusable inputs an empty result and the reason.
Bytes build_exe(const PackageInputs& inputs, std::string& error);

}  // namespace installer
