// The shared service API over the DOS requests: each call is the request
// (requests.hpp) with its carry and AX turned into a value or an error code.
#include "services.hpp"
#include "dos/requests.hpp"
#include "psp.hpp"

namespace sys {

void print_string(const char* text) { dos::print_string(text); }

void print_char(char c) { dos::print_char(c); }

uint8_t read_key() { return uint8_t(dos::read_key()); }

void line_input(uint8_t* buffer) { dos::line_input(buffer); }

uint8_t dos_major_version() { return dos::major_version(); }

// AX holds a value on success and the error code when DOS sets carry.
static Result result_of(bool failed, uint16_t ax)
{
    return failed ? Result{0, ax} : Result{ax, 0};
}

static uint16_t error_of(bool failed, uint16_t ax) { return failed ? ax : 0; }

Result create(const char* name, uint16_t attributes)
{
    uint16_t handle, ax;
    if (dos::create_fails(name, attributes, handle, ax)) return Result{0, ax};
    return Result{handle, 0};
}

Result open(const char* name, uint8_t mode)
{
    uint16_t ax;
    const bool failed = dos::open_fails(name, mode, ax);
    return result_of(failed, ax);
}

uint16_t close(uint16_t handle)
{
    uint16_t ax;
    const bool failed = dos::close_fails(handle, ax);
    return error_of(failed, ax);
}

Result read(uint16_t handle, void* buffer, uint16_t count)
{
    uint16_t ax;
    const bool failed = dos::read_fails(handle, buffer, count, ax);
    return result_of(failed, ax);
}

Result write(uint16_t handle, const void* buffer, uint16_t count)
{
    uint16_t ax;
    const bool failed = dos::write_fails(handle, buffer, count, ax);
    return result_of(failed, ax);
}

uint16_t remove(const char* name)
{
    uint16_t ax;
    const bool failed = dos::remove_fails(name, ax);
    return error_of(failed, ax);
}

SeekResult seek(uint16_t handle, uint8_t method, uint32_t offset)
{
    uint16_t ax, dx;
    if (dos::move_pointer_fails(handle, method, offset, ax, dx)) return SeekResult{0, ax};
    return SeekResult{uint32_t(dx) << 16 | ax, 0};
}

uint16_t get_stamp(uint16_t handle, Stamp& stamp)
{
    uint16_t ax, time, date;
    if (dos::get_stamp_fails(handle, time, date, ax)) return ax;
    stamp = Stamp{time, date};
    return 0;
}

uint16_t set_stamp(uint16_t handle, Stamp stamp)
{
    uint16_t ax;
    const bool failed = dos::set_stamp_fails(handle, stamp.time, stamp.date, ax);
    return error_of(failed, ax);
}

uint8_t* command_tail()
{
    return psp_command_tail;
}

void exit(uint8_t code) { dos::terminate(code); }

void exit_dos1() { dos::terminate_dos1(); }

}  // namespace sys
