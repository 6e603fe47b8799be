// Where a file name leads, as the kernel finds it. Every link is followed
// by the system's own lookup, so its rules apply (fs.protected_symlinks,
// search permission, loops); the directory entry that holds the file is
// then found and checked to hold the very file that lookup reached. A
// descriptor's name (/dev/stdout, /dev/fd/N, /proc/PID/fd/N) is told apart
// by its link living in /proc.
#pragma once
#include <sys/stat.h>
#include <string>
#include "host/failure.hpp"

namespace sys::host {

struct Target {
    enum class Kind {
        missing,          // nothing there yet: a new file `leaf` in `folder`
        regular,          // a regular file, `leaf` in `folder`
        in_place,         // a device, pipe or socket: written as it stands
        descriptor_file,  // a descriptor's name that leads to a regular file
    };
    Kind kind = Kind::missing;
    int folder = -1;          // the directory (an O_PATH descriptor) for missing and regular
    std::string folder_name;  // that directory as the name spelled it, for messages
    std::string leaf;         // the file's name in it
    struct stat file{};       // what the name leads to, but for missing
    int own = -1;             // in_place: the descriptor of this process the name stands for
};

// The target of `name`; a failure (nothing held then) for a directory, a
// link to a missing file, or what the lookup refused.
Failure resolve_target(const char* name, Target& target);

// Closes what the target holds.
void release_target(Target& target);

// True when `name` leads to a device, pipe or socket, or is a descriptor's
// name: such a name is taken as given, without an extension.
bool names_special_file(const char* name);

// The directory of a target as messages name it.
std::string directory_shown(const std::string& folder_name);

}  // namespace sys::host
