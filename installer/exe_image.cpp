#include "installer/exe_image.hpp"

#include <cstring>

#include "installer/banner.hpp"
#include "installer/carried_pieces.hpp"

namespace installer {
namespace {

// The banner must leave the installer this much stack below 15Ah.
constexpr unsigned min_stack = 128;
static_assert(banner_offset + sizeof(banner) + 1 + min_stack <= stack_top,
              "banner leaves too little stack");

uint32_t align16(uint32_t n) { return (n + 15) & ~uint32_t(15); }

void put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put(Bytes& image, uint32_t at, const Bytes& data)
{
    if (!data.empty()) std::memcpy(image.data() + at, data.data(), data.size());
}

// A piece starting at linear image offset `at`, its offset kept below 16 so
// a whole 65,535-byte request fits in its segment.
Piece piece_at(uint32_t at, size_t length)
{
    return Piece{uint16_t(at & 15), uint16_t(at >> 4), uint16_t(length)};
}

std::string check(const PackageInputs& in)
{
    if (in.segment.size() < pieces_offset + piece_count * sizeof(Piece))
        return "installer segment too short for its piece table";
    const unsigned entry = in.segment[entry_word_offset] | in.segment[entry_word_offset + 1] << 8;
    if (entry < pieces_offset + piece_count * sizeof(Piece) || entry >= in.segment.size())
        return "installer segment's entry offset lies outside its code";
    if (in.segment.size() > 0xFFFF) return "installer segment exceeds 64 KB";
    for (const Bytes* com : {&in.macro, &in.compiler})
        if (com->empty() || com->size() > 0x10000 - psp_size) return ".COM image empty or over 64 KB";
    if (in.printdoc.size() > max_write) return "PRINTDOC.BAT exceeds one write request";
    if (in.manual.size() > 2u * max_write) return "manual exceeds two write requests";
    return {};
}

}  // namespace

ExeLayout layout_for(const PackageInputs& in)
{
    ExeLayout l;
    l.printdoc = stack_segment_size;
    l.macro_segment = align16(l.printdoc + uint32_t(in.printdoc.size()));
    l.compiler_segment = align16(l.macro_segment + psp_size + uint32_t(in.macro.size()));
    l.installer = align16(l.compiler_segment + psp_size + uint32_t(in.compiler.size()));
    l.manual = align16(l.installer + uint32_t(in.segment.size()));
    l.image_size = l.manual + uint32_t(in.manual.size());
    return l;
}

Bytes build_exe(const PackageInputs& in, std::string& error)
{
    error = check(in);
    if (!error.empty()) return {};
    const ExeLayout l = layout_for(in);
    const uint32_t file_size = header_size + l.image_size;
    if (file_size > 0xA0000) {
        error = "image too large for conventional memory";
        return {};
    }
    Bytes exe(file_size, 0);
    Bytes image(l.image_size, 0);

    const Bytes stack_head{'\r', '\n', '\n'};
    put(image, 0, stack_head);
    std::memcpy(image.data() + banner_offset, banner, sizeof(banner) - 1);
    image[banner_offset + sizeof(banner) - 1] = 0x1A;

    put(image, l.printdoc, in.printdoc);
    put(image, l.macro_segment + psp_size, in.macro);
    put(image, l.compiler_segment + psp_size, in.compiler);
    put(image, l.installer, in.segment);
    put(image, l.manual, in.manual);

    // A manual of 65,535 bytes or less leaves an empty second piece at its end.
    const size_t first = in.manual.size() < max_write ? in.manual.size() : max_write;
    Piece pieces[piece_count];
    pieces[macro_piece] = Piece{psp_size, uint16_t(l.macro_segment >> 4), uint16_t(in.macro.size())};
    pieces[compiler_piece] = Piece{psp_size, uint16_t(l.compiler_segment >> 4), uint16_t(in.compiler.size())};
    pieces[manual_first_piece] = piece_at(l.manual, first);
    pieces[manual_second_piece] = piece_at(l.manual + uint32_t(first), in.manual.size() - first);
    pieces[printdoc_piece] = piece_at(l.printdoc, in.printdoc.size());
    // A request must not run past its segment's end (DX + CX would wrap):
    // with the manual 16-byte aligned its second piece starts at offset 15.
    for (const Piece& p : pieces)
        if (p.offset + uint32_t(p.length) > 0x10000) {
            error = "a carried piece runs past the end of its segment";
            return {};
        }
    for (unsigned i = 0; i < piece_count; ++i) {
        const size_t at = l.installer + pieces_offset + i * sizeof(Piece);
        put16(image, at, pieces[i].offset);
        put16(image, at + 2, pieces[i].segment);
        put16(image, at + 4, pieces[i].length);
    }

    const uint16_t installer_segment = uint16_t(l.installer >> 4);
    put16(exe, 0x00, 'M' | 'Z' << 8);
    put16(exe, 0x02, file_size % 512);
    put16(exe, 0x04, (file_size + 511) / 512);
    put16(exe, 0x06, piece_count);
    put16(exe, 0x08, header_size / 16);
    put16(exe, 0x0A, 0);       // the stack lies inside the image
    put16(exe, 0x0C, 0xFFFF);
    put16(exe, 0x0E, 0);       // SS: the stack segment opens the image
    put16(exe, 0x10, stack_top);
    put16(exe, 0x14, in.segment[entry_word_offset] | in.segment[entry_word_offset + 1] << 8);
    put16(exe, 0x16, installer_segment);
    put16(exe, 0x18, relocation_table);
    for (unsigned i = 0; i < piece_count; ++i) {
        const size_t entry = relocation_table + 4 * i;
        put16(exe, entry, pieces_offset + i * sizeof(Piece) + 2);  // the piece's segment word
        put16(exe, entry + 2, installer_segment);
    }
    std::memcpy(exe.data() + header_size, image.data(), image.size());

    // The checksum makes the sum of all the file's words FFFFh.
    uint16_t sum = 0;
    for (size_t i = 0; i < exe.size(); i += 2)
        sum = uint16_t(sum + exe[i] + (i + 1 < exe.size() ? exe[i + 1] << 8 : 0));
    put16(exe, 0x12, uint16_t(~sum));
    return exe;
}

}  // namespace installer
