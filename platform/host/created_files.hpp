// Host programs never write a file in place: create() starts a replacement
// (host/file_replacement.hpp) and the program decides its fate. close()
// flushes it; keep_created_file() puts it in its target's place; remove()
// of its name, or an end without keeping it, throws it away and leaves the
// target as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include "services.hpp"

namespace sys {

// 0, or the DOS code of the failure (the file is thrown away then).
uint16_t keep_created_file(const char* name);

namespace host {

// The service layer's side: create, and for a handle or name that create()
// gave, write, close and remove (false: not a created file).
Result create_file(const char* name);
bool write_created(uint16_t handle, const void* bytes, size_t count, size_t& done, int& error);
bool close_created(uint16_t handle, uint16_t& code);
bool remove_created(const char* name, uint16_t& code);
// At the end of the program: what was not kept goes.
void discard_created_files();

}  // namespace host

}  // namespace sys
