// The command shell's name from the environment's COMSPEC= entry.
#pragma once
#include <cstdint>

namespace keyquill::recorder {

// Copies the value (at most room - 1 characters) to `name` with a
// terminator; false when the environment has no COMSPEC.
bool comspec(uint16_t environment_segment, char* name, uint8_t room);

}  // namespace keyquill::recorder
