// A file written under a temporary name in its target's directory and
// renamed over the target only once complete and flushed, so a run that
// fails or is killed leaves the target as it was. A symbolic link is
// followed: the file it names is the one replaced (a hard link to the old
// file keeps the old bytes). A target that exists and is no regular file
// (a device, a pipe) cannot be replaced: it is written directly, and a
// descriptor of the process named as /dev/stdout or /dev/fd/N is written
// through itself (appending, when it was opened so).
#pragma once
#include <cstddef>
#include <string>

namespace sys::host {

struct Replacement {
    int fd = -1;
    std::string target;     // the file replaced, links followed
    std::string temporary;  // empty when the target is written directly
    int error = 0;          // the first failure of a write or of the flush
};

// 0, or the errno of the failure (nothing is left behind then).
int begin_replacement(const char* name, Replacement& r);
// Writes all bytes; the count stored, with `error` set when fewer (the
// first failure stays in r.error: such a file is never committed).
size_t write_replacement(Replacement& r, const void* bytes, size_t count, int& error);
// Flushes and closes: 0, or the first error of the writing or the flush.
int finish_writing(Replacement& r);
// Puts the finished file in the target's place: 0 or errno.
int commit_replacement(Replacement& r);
// Closes and removes the temporary file; the target stays as it was.
int discard_replacement(Replacement& r);

// What a link resolves to (the name itself when it is no link); a link in
// /proc (/dev/stdout, /dev/fd/N lead there) is not followed.
std::string followed_name(const char* name);

// True for a name that leads into /proc: /dev/stdout, /dev/fd/N and the
// like stand for a descriptor, written as it is open, never replaced.
bool names_process_file(const char* name);

}  // namespace sys::host
