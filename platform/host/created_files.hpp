// Host programs never write a file in place: create() starts a replacement
// (host/file_replacement.hpp) and the program decides its fate. close()
// flushes it; keep_created_file() puts it in its target's place; remove()
// of its name, or an end without keeping it, throws it away and leaves the
// target as it was.
#pragma once
#include <cstdint>

namespace sys {

// 0, or the DOS code of the failure (the file is thrown away then).
uint16_t keep_created_file(const char* name);

// The errno behind the last DOS code the host layer gave (0: none since
// the last call), for messages that say what the system said.
int take_system_error();

}  // namespace sys
