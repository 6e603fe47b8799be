// A file written under a temporary name in its target's directory and
// renamed over the target only once complete and flushed, so a run that
// fails or is killed leaves the target as it was. Links are followed by the
// kernel (host/target_resolution.hpp): the file a link names is the one
// replaced, and a hard link to the old file keeps the old bytes. The new
// file keeps the old one's owner, group, mode and extended attributes, or
// is not kept. A device, pipe or socket cannot be replaced: it is written
// as it stands, a descriptor of the process named as /dev/stdout or
// /dev/fd/N through itself (appending, when it was opened so). A
// descriptor's name that leads to a regular file is refused.
#pragma once
#include <cstddef>
#include <string>
#include "host/failure.hpp"

namespace sys::host {

struct Replacement {
    int fd = -1;
    int folder = -1;          // the target's directory, while a temporary file is in it
    std::string leaf;         // the target's name in it
    std::string temporary;    // the temporary file's name in it; empty when written as it stands
    std::string folder_name;  // the directory as the name spelled it, for messages
    int error = 0;            // the first failure of a write or of the flush
};

// Nothing is left behind when it fails.
Failure begin_replacement(const char* name, Replacement& r);
// Writes all bytes; the count stored, with `error` set when fewer (the
// first failure stays in r.error: such a file is never committed).
size_t write_replacement(Replacement& r, const void* bytes, size_t count, int& error);
// Flushes and closes: 0, or the errno of the first failure of the writing
// or the flush.
int finish_writing(Replacement& r);
// Puts the finished file in the target's place.
Failure commit_replacement(Replacement& r);
// Closes and removes the temporary file; the target stays as it was.
int discard_replacement(Replacement& r);

}  // namespace sys::host
