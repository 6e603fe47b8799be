// KEYQUILL.EXE: banner, version gate, two Enter prompts, then the four
// carried files written to A: with their stamps; the first failure is
// reported and ends the run.
//
// SS is the image's stack segment, not DS: nothing here may hand DOS or a
// callee the address of a stack variable.
#include "services.hpp"
#include "installer/banner.hpp"
#include "installer/carried_files.hpp"
#include "installer/far_calls.hpp"
#include "installer/messages.hpp"

// Filled in by the image builder (entry.S reserves it).
extern "C" const installer::Piece carried_pieces[installer::piece_count];

namespace installer {
namespace {

// A write that wrote fewer bytes than asked; no DOS code has this value.
constexpr uint16_t disk_full = 0xFFFF;
constexpr unsigned longest_name = 128;

void wait_for_enter()
{
    while (sys::read_key() != '\r') {
    }
}

void print_name(const char* name)
{
    for (unsigned i = 0; i < longest_name && name[i]; ++i) sys::print_char(name[i]);
    sys::print_char('"');
    sys::print_char('\r');
    sys::print_char('\n');
}

// Create, one write request per piece, stamp, close. Returns 0, the DOS
// code of the request that failed, or disk_full.
uint16_t write_and_stamp(const CarriedFile& file)
{
    const sys::Result created = sys::create(file.name, 0);
    if (!created.ok()) return created.error;
    const uint16_t handle = created.value;
    for (unsigned i = file.first_piece; i < unsigned(file.first_piece + file.pieces); ++i) {
        const sys::Result written = write_piece(handle, carried_pieces[i]);
        if (!written.ok()) return written.error;
        if (written.value != carried_pieces[i].length) return disk_full;
    }
    if (const uint16_t error = sys::set_stamp(handle, sys::Stamp{file.time, file.date})) return error;
    return sys::close(handle);
}

[[noreturn]] void report_failure(uint16_t code, const char* name)
{
    if (code == disk_full) {
        sys::print_string(disk_full_text);
    } else if (code == sys::dos_error::access_denied) {
        sys::print_string(access_denied_text);
        print_name(name);
    } else if (code == sys::dos_error::too_many_open_files) {
        sys::print_string(too_many_files_text);
    } else {
        sys::print_string(disk_error_text);
    }
    sys::print_string(cancelled_text);
    sys::exit(1);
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
    if (sys::dos_major_version() < 2) {
        sys::print_string(wrong_version_text);
        return;
    }
    sys::print_string(first_prompt);
    wait_for_enter();
    sys::print_string(second_prompt);
    wait_for_enter();
    sys::print_string(progress_text);
    for (const CarriedFile& file : carried_files)
        if (const uint16_t status = write_and_stamp(file)) report_failure(status, file.name);
    sys::print_string(finished_text);
    sys::exit(0);
}
