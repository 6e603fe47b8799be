// KEYQUILL.EXE: banner, version gate, two Enter prompts, then the four
// carried files written to A: with their stamps; the first failure is
// reported and ends the run.
//
// SS is the image's stack segment, not DS: nothing here may hand DOS or a
// callee the address of a stack variable.
#include "installer/banner.hpp"
#include "installer/carried_files.hpp"
#include "installer/dos_requests.hpp"
#include "installer/messages.hpp"
#include "services.hpp"

namespace installer {
namespace {

constexpr unsigned longest_name = 128;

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
    while (read_key() != '\r') {
    }
}

// Create, one write request per piece, stamp, close. False at the first
// request that failed, with its DOS code or disk_full in `code`.
bool write_and_stamp(const FileRecord& file, uint16_t& piece, uint16_t& code)
{
    uint16_t handle;
    if (create(file.name, handle, code)) return false;
    while (piece != file.pieces_end)
        if (write_piece(handle, piece, code)) return false;
    return !set_stamp(handle, file.time, file.date, code) && !close(handle, code);
}

[[noreturn]] void report_failure(uint16_t code, const char* name)
{
    if (code == sys::dos_error::access_denied) {
        print(access_denied_text.bytes);
        print_name(name, longest_name);
        print_char('"');
        print_char('\r');
        print_char('\n');
    } else {
        const char* text = disk_error_text.bytes;
        if (code == disk_full) text = disk_full_text.bytes;
        if (code == sys::dos_error::too_many_open_files) text = too_many_files_text.bytes;
        print_chosen(text);
    }
    print(cancelled_text.bytes);
    exit(1);
}

}  // namespace
}  // namespace installer

// Called by entry.S; returns only on DOS 1.x, which entry.S then ends
// through INT 20h at the PSP.
extern "C" void installer_main()
{
    using namespace installer;
    print_banner(banner_offset);
    // DOS 1.x has no 30h and answers AL = 0.
    if (dos_major_version() < 2) {
        print(wrong_version_text.bytes);
        return;
    }
    print(first_prompt.bytes);
    wait_for_enter();
    print(second_prompt.bytes);
    wait_for_enter();
    print(progress_text.bytes);
    // The last file ends with the last piece: the piece address ends the loop.
    uint16_t piece = piece_address(0);
    uint16_t code;
    for (const FileRecord* file = records.files; piece != piece_address(piece_count); ++file)
        if (!write_and_stamp(*file, piece, code)) report_failure(code, file->name);
    print(finished_text.bytes);
    exit(0);
}
