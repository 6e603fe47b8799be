// A file's identity on DOS: function 60h's canonical name on DOS 3.0 and
// later; on DOS 2.x the name made absolute here: drive, current directory
// of that drive unless the name starts at the root, the name's parts.
#include "file_identity.hpp"
#include "absolute_name.hpp"
#include "dos/name_requests.hpp"
#include "services.hpp"

namespace sys {

bool file_identity(const char* name, char* identity)
{
    if (dos_major_version() >= 3) return !dos::canonical_name(name, identity);
    char drive;
    if (name[1] == ':') {  // names are never empty
        drive = name[0];
        name += 2;
    } else {
        drive = char('A' + dos::current_drive());
    }
    char* at = identity;
    *at++ = drive;
    *at++ = ':';
    *at++ = '\\';
    if (*name != '\\') {
        // The drive's number is its letter's place in the alphabet, either case.
        if (dos::current_directory(uint8_t(drive & 0x1F), at)) return false;
        while (*at) ++at;
        *at++ = '\\';
    }
    while ((*at++ = *name++)) {}
    resolve_parts(identity + 2);
    return true;
}

}  // namespace sys
