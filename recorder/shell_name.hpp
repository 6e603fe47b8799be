// The command shell's name from the environment's COMSPEC= entry.
// Freestanding.
#pragma once
#include <cstdint>

namespace keyquill::recorder {

inline constexpr char comspec_entry[] = "COMSPEC=";
inline constexpr uint16_t environment_limit = 32768;  // DOS's largest environment

// `environment` holds entries "NAME=value\0" one after another, an empty
// one last, read no further than environment_limit bytes. Copies the
// value (at most room - 1 characters) to `name` with a terminator; false
// when the environment has no COMSPEC, or an empty one.
bool comspec(const uint8_t* environment, char* name, uint8_t room);

}  // namespace keyquill::recorder
