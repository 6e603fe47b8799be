#include "host/file_metadata.hpp"
#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>
#include "host/fault_injection.hpp"

namespace sys::host {

namespace {

Failure refused(const std::string& what, int error)
{
    return Failure{error, what + " cannot be kept: " + std::strerror(error)};
}

int call_result(const char* call, int result)
{
    if (int injected = injected_error(call)) return injected;
    return result == 0 ? 0 : errno;
}

// The old file by a name the attribute calls take: through its directory's
// descriptor where /proc has it, so neither the path's length nor a rename
// of a folder on the way matters; else as the name spelled it.
std::string attribute_path(int folder, const std::string& leaf, const std::string& spelled)
{
    if (::access("/proc/self/fd", X_OK) != 0) return spelled;
    return "/proc/self/fd/" + std::to_string(folder) + "/" + leaf;
}

// The attribute names of `path`, each NUL-terminated; false on failure.
bool attribute_names(const std::string& path, std::vector<char>& names, int& error)
{
    for (;;) {
        ssize_t room = ::llistxattr(path.c_str(), nullptr, 0);
        if (room < 0) break;
        names.resize(size_t(room));
        ssize_t n = room ? ::llistxattr(path.c_str(), names.data(), names.size()) : 0;
        if (n >= 0) {
            names.resize(size_t(n));
            return true;
        }
        if (errno != ERANGE) break;  // grew meanwhile: again
    }
    error = errno;
    // A filesystem without attributes has none to keep.
    if (error == ENOTSUP) {
        names.clear();
        return true;
    }
    return false;
}

Failure keep_attributes(int folder, const std::string& leaf, const std::string& spelled, int to)
{
    std::string path = attribute_path(folder, leaf, spelled);
    std::vector<char> names;
    int error = 0;
    if (!attribute_names(path, names, error)) return refused("its extended attributes", error);
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        std::vector<char> value;
        ssize_t n;
        do {
            n = ::lgetxattr(path.c_str(), name, nullptr, 0);
            if (n < 0) break;
            value.resize(size_t(n));
            n = n ? ::lgetxattr(path.c_str(), name, value.data(), value.size()) : 0;
        } while (n < 0 && errno == ERANGE);
        if (n < 0 && errno == ENODATA) continue;  // removed meanwhile
        if (n < 0) return refused(std::string("its extended attribute ") + name, errno);
        value.resize(size_t(n));
        int set = call_result("fsetxattr", ::fsetxattr(to, name, value.data(), value.size(), 0));
        if (set && std::string(name).rfind("security.", 0) != 0)
            return refused(std::string("its extended attribute ") + name, set);
    }
    return {};
}

}  // namespace

Failure keep_metadata(int folder, const std::string& leaf, const std::string& spelled, const struct stat& old, int to)
{
    struct stat now;
    if (::fstat(to, &now) != 0) return Failure{errno, ""};
    // Owner and group first: a change of owner clears set-ID bits.
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (int error = call_result("fchown", ::fchown(to, old.st_uid, old.st_gid)))
            return refused("its owner and group", error);
        if (::fstat(to, &now) != 0) return Failure{errno, ""};
    }
    mode_t wanted = old.st_mode & 07777;
    if ((now.st_mode & 07777) != wanted) {
        if (int error = call_result("fchmod", ::fchmod(to, wanted))) return refused("its mode", error);
        // The system may drop a bit without a word (set-group-ID outside the group).
        if (::fstat(to, &now) != 0) return Failure{errno, ""};
        if ((now.st_mode & 07777) != wanted) return refused("its mode", EPERM);
    }
    return keep_attributes(folder, leaf, spelled, to);
}

}  // namespace sys::host
