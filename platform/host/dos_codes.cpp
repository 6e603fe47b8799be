#include "host/dos_codes.hpp"
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include "services.hpp"

namespace sys {

namespace {

host::Failure last_failure;

}  // namespace

namespace host {

uint16_t dos_code(const Failure& failure, const char* name)
{
    uint16_t code = dos_code(failure.error, name);
    last_failure = failure;
    return code;
}

void note_short_write(int e) { last_failure = Failure{e, ""}; }

uint16_t dos_code(int e, const char* name)
{
    last_failure = Failure{e, ""};
    switch (e) {
    case ENOENT:
    case ENOTDIR: {
        // DOS tells a missing directory (3) from a missing file (2).
        std::string dir(name ? name : "");
        auto slash = dir.find_last_of("/\\");
        if (slash == std::string::npos) return dos_error::file_not_found;
        dir.resize(slash == 0 ? 1 : slash);
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos_error::path_not_found;
        return dos_error::file_not_found;
    }
    case EMFILE:
    case ENFILE: return dos_error::too_many_open_files;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return dos_error::access_denied;
    case EBADF: return dos_error::invalid_handle;
    default: return 0x1F;  // general failure
    }
}

}  // namespace host

std::string take_system_reason()
{
    std::string reason = last_failure ? last_failure.text() : "";
    last_failure = host::Failure{};
    return reason;
}

}  // namespace sys
