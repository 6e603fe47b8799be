// errno mapped to the nearest DOS error code, and the reason kept for
// messages that say what the system said.
#pragma once
#include <cstdint>
#include <string>
#include "host/failure.hpp"

namespace sys {

namespace host {
// The DOS code of `e` for an operation on `name` (nullptr for a handle).
uint16_t dos_code(int e, const char* name);
// The same for a failure that tells its reason in words of its own.
uint16_t dos_code(const Failure& failure, const char* name);
// A write that stored less than asked (a full disk, the size limit) has no
// DOS code, as DOS reports it as a short count: its reason is kept too.
void note_short_write(int e);
}  // namespace host

// The reason behind the last DOS code or short write of the host layer, in
// words ("" when there was none since the last call).
std::string take_system_reason();

}  // namespace sys
