// keyquill_segment_data LAYOUT.inc DATA.S
//
// Writes the installer segment's texts and file records for its assembly
// from the C++ tables the image builder and the tests read too, so no
// second copy can drift: DATA.S holds the "$"-terminated texts and the
// carried file records, LAYOUT.inc the constants the code assembles with.
#include <cstddef>
#include <cstdio>
#include <string>

#include "common/assembly_tables.hpp"
#include "installer/banner.hpp"
#include "installer/carried_files.hpp"
#include "installer/messages.hpp"

namespace {

using namespace installer;
using namespace keyquill::assembly_tables;

// A file record: the zero-padded name, then the stamp and where its pieces end.
constexpr unsigned record_name_size = 16;
constexpr unsigned record_time = record_name_size;
constexpr unsigned record_date = record_time + 2;
constexpr unsigned record_pieces_end = record_date + 2;
constexpr unsigned record_size = record_pieces_end + 2;

// Every name fits its record, and each file has pieces of its own, taken
// one after another in file order: the code walks the piece table once.
constexpr bool records_can_hold_the_table()
{
    unsigned next_piece = 0;
    for (const CarriedFile& file : carried_files) {
        unsigned length = 0;
        while (file.name[length]) ++length;
        if (length >= record_name_size || file.first_piece != next_piece || !file.pieces) return false;
        next_piece += file.pieces;
    }
    return next_piece == piece_count;
}
static_assert(records_can_hold_the_table());

// A text in a section of its own, so the map shows its size.
template <unsigned N>
std::string text(const char* name, const DollarText<N>& t)
{
    return table(name, bytes(reinterpret_cast<const uint8_t*>(t.bytes), sizeof t.bytes));
}

std::string file_records()
{
    std::string out = "\n    .section .rodata.file_records, \"a\"\n    .globl file_records\nfile_records:\n";
    for (const CarriedFile& file : carried_files) {
        char name[record_name_size] = {};
        for (unsigned i = 0; file.name[i]; ++i) name[i] = file.name[i];
        char words[96];
        const unsigned pieces_end = unsigned((file.first_piece + file.pieces) * sizeof(Piece));
        std::snprintf(words, sizeof words, "    .word 0x%04x, 0x%04x, carried_pieces + %u\n", unsigned(file.time),
                      unsigned(file.date), pieces_end);
        out += bytes(reinterpret_cast<const uint8_t*>(name), record_name_size) + words;
    }
    return out;
}

std::string layout()
{
    char out[512];
    std::snprintf(out, sizeof out,
                  "    .equ banner_offset, %u\n"
                  "    .equ piece_size, %u\n"
                  "    .equ piece_count, %u\n"
                  "    .equ piece_offset, %u\n"
                  "    .equ piece_segment, %u\n"
                  "    .equ piece_length, %u\n"
                  "    .equ record_time, %u\n"
                  "    .equ record_date, %u\n"
                  "    .equ record_pieces_end, %u\n"
                  "    .equ record_size, %u\n",
                  banner_offset, unsigned(sizeof(Piece)), unsigned(piece_count), unsigned(offsetof(Piece, offset)),
                  unsigned(offsetof(Piece, segment)), unsigned(offsetof(Piece, length)), record_time, record_date,
                  record_pieces_end, record_size);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string made = "// Made by keyquill_segment_data from installer/messages.hpp and\n"
                             "// installer/carried_files.hpp: change those, not this.\n";
    std::string data = "    .code16\n    .arch i8086\n";
    data += text("wrong_version_text", wrong_version_text);
    data += text("first_prompt", first_prompt);
    data += text("second_prompt", second_prompt);
    data += text("progress_text", progress_text);
    data += text("finished_text", finished_text);
    data += text("disk_full_text", disk_full_text);
    data += text("access_denied_text", access_denied_text);
    data += text("name_end_text", name_end_text);
    data += text("too_many_files_text", too_many_files_text);
    data += text("disk_error_text", disk_error_text);
    data += text("cancelled_text", cancelled_text);
    data += file_records();
    return write_table_files(argc, argv, "keyquill_segment_data", made, layout(), data);
}
