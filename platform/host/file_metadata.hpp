// What a replaced file keeps of the old one: owner and group, permission
// bits, and extended attributes (so its ACL, file capabilities and user
// attributes). A copy the system refuses is a failure, and the new file is
// not kept: a file that silently changed hands or lost its ACL would be a
// different file. Only attributes of the security.* namespace, which the
// security modules label on their own, may be refused without one.
#pragma once
#include <sys/stat.h>
#include <string>
#include "host/failure.hpp"

namespace sys::host {

// Gives `to` (the new file, open for writing) what the file `leaf` of the
// directory `folder` has, `old` being that file's status and `spelled` its
// path (for a system without /proc).
Failure keep_metadata(int folder, const std::string& leaf, const std::string& spelled, const struct stat& old,
                      int to);

}  // namespace sys::host
