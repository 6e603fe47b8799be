// KEYQUILL.EXE: banner, version gate, two Enter prompts, then the four
// carried files written to A: with their stamps; the first failure is
// reported and ends the run.
//
// SS is the image's stack segment, not DS: nothing here may hand DOS or a
// callee the address of a stack variable.
#include <cstddef>
#include "installer/banner.hpp"
#include "installer/carried_files.hpp"
#include "installer/messages.hpp"
#include "dos/requests.hpp"
#include "services.hpp"

namespace installer {
namespace {

constexpr unsigned longest_name = 128;

// A write that wrote fewer bytes than asked; no DOS code has this value.
constexpr uint16_t disk_full = 0xFFFF;

// The pieces are written straight from their table, which installer.ld keeps
// at a fixed place of this segment, as the write request's far spans: a
// piece is named by its address there.
static_assert(sizeof(Piece) == sizeof(dos::FarSpan) && offsetof(Piece, offset) == offsetof(dos::FarSpan, offset) &&
              offsetof(Piece, segment) == offsetof(dos::FarSpan, segment) &&
              offsetof(Piece, length) == offsetof(dos::FarSpan, length));

// carried_files as the installer walks it: the name in place (no 32-bit
// pointer); the pieces are taken in table order up to the file's last.
struct [[gnu::packed]] FileRecord {  // byte-aligned: no pad before it in .rodata
    char name[16];
    uint16_t time;
    uint16_t date;
    uint16_t pieces_end;  // the piece table's address past the file's last piece
};

constexpr uint16_t piece_address(unsigned index) { return pieces_offset + index * sizeof(Piece); }

constexpr unsigned file_count = sizeof carried_files / sizeof carried_files[0];

struct FileRecords {
    FileRecord files[file_count];
};

// Every name fits its record, and each file has pieces of its own, taken
// one after another in file order.
constexpr bool records_can_hold_the_table()
{
    unsigned next_piece = 0;
    for (const CarriedFile& file : carried_files) {
        unsigned length = 0;
        while (file.name[length]) ++length;
        if (length >= sizeof(FileRecord::name) || file.first_piece != next_piece || !file.pieces) return false;
        next_piece += file.pieces;
    }
    return next_piece == piece_count;
}
static_assert(records_can_hold_the_table());

constexpr FileRecords file_records()
{
    FileRecords records{};
    for (unsigned f = 0; f < file_count; ++f) {
        const CarriedFile& file = carried_files[f];
        FileRecord& record = records.files[f];
        for (unsigned i = 0; file.name[i]; ++i) record.name[i] = file.name[i];
        record.time = file.time;
        record.date = file.date;
        record.pieces_end = piece_address(file.first_piece + file.pieces);
    }
    return records;
}

constexpr FileRecords records = file_records();

void wait_for_enter()
{
    while (dos::read_key() != '\r') {
    }
}

// Create, one write request per piece, stamp, close. False at the first
// request that failed, with its DOS code or disk_full in `code`.
bool write_and_stamp(const FileRecord& file, uint16_t& piece, uint16_t& code)
{
    uint16_t handle;
    if (dos::create_fails(file.name, 0, handle, code)) return false;
    while (piece != file.pieces_end)
        if (dos::write_span_fails(handle, piece, disk_full, code)) return false;
    return !dos::set_stamp_fails(handle, file.time, file.date, code) && !dos::close_fails(handle, code);
}

[[noreturn]] void report_failure(uint16_t code, const char* name)
{
    if (code == sys::dos_error::access_denied) {
        dos::print_fixed(access_denied_text.bytes);
        dos::print_name(name, longest_name);
        dos::print_char('"');
        dos::print_char('\r');
        dos::print_char('\n');
    } else {
        const char* text = disk_error_text.bytes;
        if (code == disk_full) text = disk_full_text.bytes;
        if (code == sys::dos_error::too_many_open_files) text = too_many_files_text.bytes;
        dos::print_string(text);
    }
    dos::print_fixed(cancelled_text.bytes);
    dos::terminate(1);
}

}  // namespace
}  // namespace installer

// Called by entry.S; returns only on DOS 1.x, which entry.S then ends
// through INT 20h at the PSP.
extern "C" void installer_main()
{
    using namespace installer;
    dos::print_from_stack_segment(banner_offset);
    // DOS 1.x has no 30h and answers AL = 0.
    if (dos::major_version() < 2) {
        dos::print_fixed(wrong_version_text.bytes);
        return;
    }
    dos::print_fixed(first_prompt.bytes);
    wait_for_enter();
    dos::print_fixed(second_prompt.bytes);
    wait_for_enter();
    dos::print_fixed(progress_text.bytes);
    // The last file ends with the last piece: the piece address ends the loop.
    uint16_t piece = piece_address(0);
    uint16_t code;
    for (const FileRecord* file = records.files; piece != piece_address(piece_count); ++file)
        if (!write_and_stamp(*file, piece, code)) report_failure(code, file->name);
    dos::print_fixed(finished_text.bytes);
    dos::terminate(0);
}
