// The two halves of start-up: the early steps (dropped once the memory
// block shrinks) and the steps from the shrink on, inside the kept part.
#pragma once
#include <cstdint>
#include "common/data_file_layout.h"
#include "player/early/command_tail.hpp"
#include "dos/psp.hpp"

// Options byte bit 1: stay resident (also set by the resident switch).
inline constexpr uint8_t option_stay_resident = DATA_FILE_OPTION_STAY_RESIDENT;

// gnu::externally_visible: entered from assembly, so kept when the player
// is compiled whole. continue_startup, run_program and after_program never
// return but are not marked so: the last call in continue_startup then
// becomes a jump.
extern "C" {
[[noreturn, gnu::externally_visible]] void early_startup();
// The open data file and its size.
[[gnu::externally_visible]] void continue_startup(uint16_t handle, uint16_t size);
// The same with the stack emptied first: the early frames are dead.
[[noreturn]] void continue_on_fresh_stack(uint16_t handle, uint16_t size);
// After the player's program ended: the 4B00h error code, or 0.
[[gnu::externally_visible]] void after_program(uint16_t error);
// 4B00h on the player's fresh stack, for the program name and execute
// block in the resident state; resumes at after_program.
void run_program();
}

inline const char* data_file_name()
{
    return reinterpret_cast<const char*>(psp_command_tail + command_tail::data_name);
}
