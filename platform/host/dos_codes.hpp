// errno mapped to the nearest DOS error code, and the errno kept for
// messages that say what the system said.
#pragma once
#include <cstdint>

namespace sys {

namespace host {
// The DOS code of `e` for an operation on `name` (nullptr for a handle).
uint16_t dos_code(int e, const char* name);
}  // namespace host

// The errno behind the last DOS code the host layer gave (0: none since
// the last call).
int take_system_error();

}  // namespace sys
