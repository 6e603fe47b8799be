// Start-up steps that run before the memory shrink: banner, version test,
// command line (the program name and child tail included), opening and
// sizing the data file. This code lies beyond the kept part, where the data
// block may later overwrite it.
#include "player/resident/unload.hpp"
#include "player/early/command_tail.hpp"
#include "player/early/early.hpp"
#include "player/resident/messages.hpp"
#include "player/resident/startup.hpp"
#include "player/resident/resident_globals.hpp"
#include "dos/cpu.hpp"
#include "dos/requests.hpp"
#include "dos/psp.hpp"
#include "services.hpp"

extern "C" const char banner[];

namespace {

[[noreturn]] PLAYER_EARLY void fail(uint8_t number)
{
    report(number);
    plain_end();
}

}  // namespace

PLAYER_EARLY void early_startup()
{
    dos::print_fixed(banner);
    if (dos::major_version() < 2) {
        report(message::invalid_dos_version);
        dos::terminate_dos1();  // no 4Ch before DOS 2
    }
    uint8_t program = command_tail::rewrite(psp_command_tail);
    if (program != 0 && command_tail::enhanced_switch(psp_command_tail + program)) {
        resident_state.enhanced = ENHANCED_FUNCTIONS;
        program = command_tail::next_word(psp_command_tail, program);
    }
    if (program == 0) fail(message::bad_parameters);

    const char* name = data_file_name();
    uint16_t file;  // the handle, or DOS's error code
    if (dos::open_fails(name, sys::open_mode::read, file)) {
        file_error(file, name);
        plain_end();
    }
    // the size: the end's position, offset 0 from it
    uint16_t size, size_high;  // or DOS's error code in size
    if (dos::move_pointer_fails(file, sys::seek_from::end, 0, size, size_high)) {
        file_error(size, name);
        plain_end();
    }
    if (size_high != 0) fail(message::data_file_too_big);
    if (!(size & 1) || size == 1) fail(message::data_file_invalid);
    // The program name and the child command tail, and the request that
    // runs the program, are made here: nothing after the shrink needs the
    // tail's words again, and this code need not stay resident.
    uint8_t* tail = psp_command_tail;
    if (command_tail::resident_switch(tail + program)) resident_state.switches = option_stay_resident;
    const uint8_t child_tail = command_tail::split_program(tail, program);
    const uint16_t own = sys::code_segment();
    resident_state.execute_block = {psp_environment_segment,
                                    {uint16_t(0x80 + child_tail), own},
                                    {0x5C, own},
                                    {0x6C, own}};
    resident_state.program_name = uint16_t(0x80 + program);
    continue_on_fresh_stack(file, size);
}
