// What a file name stands for, decided before the file is opened: two names
// reach one file when their identities are equal (letters in either case).
// DOS 3.0 and later: the canonical name DOS gives (function 60h). DOS 2.x:
// the name made absolute with the current drive and directory, "." and ".."
// resolved. The host: the file's device and inode, where the file exists.
#pragma once
#include <cstdint>

namespace sys {

inline constexpr uint16_t file_identity_room = 2 + 64 + 1 + 132 + 1;

// False when the system cannot tell (no such drive; on the host, no such file).
bool file_identity(const char* name, char* identity);

}  // namespace sys
