// The text RECORD writes: an existing source's bytes as they are, the
// comment line that says where the recording begins, then the macros; with
// no source, or an empty one, the {BREAK} setting and the macros. The keys
// the old source defines come out of the copy for the writer's notes.
// Freestanding.
#pragma once
#include <cstdint>
#include "recorder/defined_keys.hpp"
#include "recorder/source_writer.hpp"

namespace keyquill::recorder {

void write_recorded_source(const uint8_t* old, uint32_t old_size, Recording recording, PutText put,
                           DefinedKeys& defined);

}  // namespace keyquill::recorder
