// A file's identity on the host: its device and inode. A file that does not
// exist has none, so a data file not yet there is never the source.
#include "file_identity.hpp"
#include <sys/stat.h>
#include <cstdio>

namespace sys {

bool file_identity(const char* name, char* identity)
{
    struct stat st;
    if (::stat(name, &st) != 0) return false;
    std::snprintf(identity, file_identity_room, "%llx:%llx", (unsigned long long)st.st_dev,
                  (unsigned long long)st.st_ino);
    return true;
}

}  // namespace sys
