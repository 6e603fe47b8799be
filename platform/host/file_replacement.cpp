#include "host/file_replacement.hpp"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include "host/fatal_signals.hpp"
#include "host/fault_injection.hpp"
#include "host/file_metadata.hpp"
#include "host/standard_handles.hpp"
#include "host/target_resolution.hpp"

namespace sys::host {

namespace {

constexpr char temporary_prefix[] = ".keyquill-";

// A fresh temporary name: the prefix and six letters or digits.
std::string temporary_name()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        for (unsigned char& r : random) r = static_cast<unsigned char>(::rand());
    std::string name = temporary_prefix;
    for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
    return name;
}

// Creates the temporary file in `r.folder`, known to the signal handler
// before it exists; 0 or errno. A new target's permissions come as any new
// file's (the umask, a directory's default ACL); an old one's are copied.
int create_temporary(Replacement& r, bool for_new_file)
{
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    int error = EEXIST;
    for (int tries = 0; tries < 100 && error == EEXIST; ++tries) {
        std::string name = temporary_name();
        note_temporary(r.folder, name.c_str());
        r.fd = ::openat(r.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        for_new_file ? 0666 : 0600);
        error = r.fd < 0 ? errno : 0;
        if (error) forget_temporary(r.folder, name.c_str());
        else r.temporary = name;
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return error;
}

// A device, pipe or socket, written as it stands.
Failure open_in_place(const char* name, const Target& target, Replacement& r)
{
    r.fd = target.own >= 0 ? ::fcntl(target.own, F_DUPFD_CLOEXEC, 3) : ::open(name, O_WRONLY | O_CLOEXEC);
    if (r.fd < 0) return Failure{errno, ""};
    struct stat st;
    if (::fstat(r.fd, &st) != 0 || st.st_dev != target.file.st_dev || st.st_ino != target.file.st_ino) {
        ::close(r.fd);
        r.fd = -1;
        return Failure{EAGAIN, ""};  // replaced meanwhile by something else
    }
    return {};
}

void close_folder(Replacement& r)
{
    if (r.folder >= 0) ::close(r.folder);
    r.folder = -1;
}

}  // namespace

Failure begin_replacement(const char* name, Replacement& r)
{
    r = Replacement{};
    Target target;
    if (Failure f = resolve_target(name, target)) return f;
    switch (target.kind) {
    case Target::Kind::descriptor_file:
        return Failure{EACCES, "leads through a descriptor to a regular file: name the file itself"};
    case Target::Kind::in_place: return open_in_place(name, target, r);
    case Target::Kind::regular:
        // A rename needs only the folder's permission: a file its user may
        // not write is refused as writing it in place would be.
        if (::faccessat(target.folder, target.leaf.c_str(), W_OK, AT_EACCESS) != 0) {
            int error = errno;
            release_target(target);
            return Failure{error, ""};
        }
        break;
    case Target::Kind::missing: break;
    }
    r.folder = target.folder;
    r.leaf = target.leaf;
    r.folder_name = target.folder_name;
    bool exists = target.kind == Target::Kind::regular;
    if (int error = create_temporary(r, !exists)) {
        close_folder(r);
        // A new name is refused by its directory, not by the old file.
        bool directory_at_fault = error == EACCES || error == EPERM || error == EROFS;
        return Failure{error, directory_at_fault ? directory_shown(r.folder_name) + ": " + std::strerror(error) : ""};
    }
    if (exists) {
        std::string spelled = r.folder_name + "/" + r.leaf;
        if (Failure f = keep_metadata(r.folder, r.leaf, spelled, target.file, r.fd)) {
            discard_replacement(r);
            return f;
        }
    }
    return {};
}

size_t write_replacement(Replacement& r, const void* bytes, size_t count, int& error)
{
    size_t done = write_all(r.fd, bytes, count, error);
    if (error && !r.error) r.error = error;
    return done;
}

int finish_writing(Replacement& r)
{
    if (r.fd < 0) return r.error;
    if (!r.temporary.empty() && !r.error) {
        int error = injected_error("fsync");
        if (!error && ::fsync(r.fd) != 0) error = errno;
        r.error = error;
    }
    if (::close(r.fd) != 0 && !r.error) r.error = errno;
    r.fd = -1;
    return r.error;
}

Failure commit_replacement(Replacement& r)
{
    if (int error = finish_writing(r)) {
        discard_replacement(r);
        return Failure{error, ""};
    }
    if (!r.temporary.empty()) {
        int error = injected_error("rename");
        if (!error && ::renameat(r.folder, r.temporary.c_str(), r.folder, r.leaf.c_str()) != 0) error = errno;
        if (error) {
            discard_replacement(r);
            return Failure{error, ""};
        }
        forget_temporary(r.folder, r.temporary.c_str());
        r.temporary.clear();
        // The new name is flushed too, so a crash cannot bring the old file back.
        int folder = ::openat(r.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        close_folder(r);
    }
    note_file_kept();
    return {};
}

int discard_replacement(Replacement& r)
{
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    int error = 0;
    if (!r.temporary.empty()) {
        if (::unlinkat(r.folder, r.temporary.c_str(), 0) != 0) error = errno;
        forget_temporary(r.folder, r.temporary.c_str());
        r.temporary.clear();
    }
    close_folder(r);
    return error;
}

}  // namespace sys::host
