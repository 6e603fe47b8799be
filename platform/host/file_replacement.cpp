#include "host/file_replacement.hpp"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "host/fault_injection.hpp"

namespace sys::host {

namespace {

// Temporary names still on disk, for the handler of a terminating signal:
// a run stopped by SIGTERM or Ctrl-C leaves no stray file behind.
constexpr int pending_room = 4;
constexpr size_t pending_name_room = 4096 + 64;
char pending[pending_room][pending_name_room];

void remove_pending_and_die(int signal_number)
{
    for (auto& name : pending)
        if (name[0]) ::unlink(name);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void watch_terminating_signals()
{
    static bool watching;
    if (watching) return;
    watching = true;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old;
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) ::signal(s, remove_pending_and_die);
    }
}

void set_pending(const std::string& from, const std::string& to)
{
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    for (auto& name : pending) {
        if (!from.empty() ? from == name : !name[0]) {
            if (to.size() < pending_name_room) std::memcpy(name, to.c_str(), to.size() + 1);
            else name[0] = 0;
            break;
        }
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

std::string directory_of(const std::string& name)
{
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

mode_t new_file_mode()
{
    mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder `name` is in, links resolved; empty when it cannot be.
std::string real_directory(const std::string& name)
{
    char* real = ::realpath(directory_of(name).c_str(), nullptr);
    std::string found = real ? real : "";
    std::free(real);
    return found;
}

bool in_proc(const std::string& name) { return real_directory(name).rfind("/proc/", 0) == 0; }

// N for /dev/stdout, /dev/fd/N, /proc/self/fd/N: a descriptor of this
// process by name; -1 for any other name.
int own_descriptor(const std::string& name)
{
    std::string folder = real_directory(name);
    std::string process = "/proc/" + std::to_string(::getpid()) + "/";
    if (folder.rfind(process, 0) != 0 || folder.size() < 3 || folder.compare(folder.size() - 3, 3, "/fd") != 0)
        return -1;
    std::string number = name.substr(name.find_last_of('/') + 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(number.c_str());
}

}  // namespace

std::string followed_name(const char* name)
{
    std::string at = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        // A link in /proc names an open file, not a path to follow: its text
        // may be "pipe:[123]", and the file is written as it is open.
        if (in_proc(at)) break;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0) break;
        link.resize(size_t(n));
        at = link[0] == '/' ? link : directory_of(at) + "/" + link;
    }
    return at;
}

bool names_process_file(const char* name) { return in_proc(followed_name(name)); }

int begin_replacement(const char* name, Replacement& r)
{
    r = Replacement{};
    r.target = followed_name(name);
    if (int own = own_descriptor(r.target); own >= 0) {
        r.fd = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
        return r.fd < 0 ? errno : 0;
    }
    struct stat st;
    bool exists = ::stat(r.target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && S_ISDIR(st.st_mode)) return EISDIR;
    // A rename needs only the folder's permission: a file its user may not
    // write is refused as writing it in place would be.
    if (exists && ::faccessat(AT_FDCWD, r.target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    if (exists && (!S_ISREG(st.st_mode) || in_proc(r.target))) {
        r.fd = ::open(r.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return r.fd < 0 ? errno : 0;
    }
    std::string pattern = directory_of(r.target) + "/.keyquill-XXXXXX";
    watch_terminating_signals();
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);  // the name is known to the handler before it exists
    r.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    int error = errno;
    if (r.fd >= 0) {
        r.temporary = pattern;
        set_pending("", r.temporary);
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    if (r.fd < 0) return error;
    // The new file keeps the old one's owner and group where the system
    // lets it (a shared, group-writable file stays shared), then its mode.
    if (exists && ::fchown(r.fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(r.fd, uid_t(-1), st.st_gid);
    ::fchmod(r.fd, exists ? st.st_mode & 07777 : new_file_mode());
    return 0;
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
    if (!r.temporary.empty() && ::fsync(r.fd) != 0 && !r.error) r.error = errno;
    if (::close(r.fd) != 0 && !r.error) r.error = errno;
    r.fd = -1;
    return r.error;
}

int commit_replacement(Replacement& r)
{
    if (int error = finish_writing(r)) {
        discard_replacement(r);
        return error;
    }
    if (r.temporary.empty()) return 0;
    if (::rename(r.temporary.c_str(), r.target.c_str()) != 0) {
        int error = errno;
        discard_replacement(r);
        return error;
    }
    set_pending(r.temporary, "");
    r.temporary.clear();
    // The new name is flushed too, so a crash cannot bring the old file back.
    int folder = ::open(directory_of(r.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

int discard_replacement(Replacement& r)
{
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    int error = 0;
    if (!r.temporary.empty()) {
        if (::unlink(r.temporary.c_str()) != 0) error = errno;
        set_pending(r.temporary, "");
        r.temporary.clear();
    }
    return error;
}

}  // namespace sys::host
