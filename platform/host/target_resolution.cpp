#include "host/target_resolution.hpp"
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>
#include "host/shown_name.hpp"

namespace sys::host {

namespace {

constexpr int hop_limit = 40;  // as the kernel's own limit of links in a lookup

struct Place {
    std::string folder, leaf;
};

Place place_of(const std::string& name)
{
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return {".", name};
    return {slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1)};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool on_proc(int folder)
{
    struct statfs fs;
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::string link_text(int folder, const std::string& leaf)
{
    std::string text(4096, '\0');
    ssize_t n = ::readlinkat(folder, leaf.c_str(), text.data(), text.size());
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
}

// The descriptor of this process that `leaf` of the /proc folder stands
// for, when it is open on `file`; -1 otherwise.
int own_descriptor(int folder, const std::string& leaf, const struct stat& file)
{
    if (leaf.empty() || leaf.find_first_not_of("0123456789") != std::string::npos || leaf.size() > 9) return -1;
    struct stat here, ours, open_file;
    bool ours_found = false;
    if (::fstat(folder, &here) != 0) return -1;
    for (const char* mine : {"/proc/self/fd", "/proc/thread-self/fd"})
        if (::stat(mine, &ours) == 0 && same_file(here, ours)) ours_found = true;
    int fd = std::stoi(leaf);
    if (!ours_found || ::fstat(fd, &open_file) != 0 || !same_file(open_file, file)) return -1;
    return fd;
}

Failure failed(int error, int folder = -1)
{
    if (folder >= 0) ::close(folder);
    return Failure{error, ""};
}

}  // namespace

Failure resolve_target(const char* name, Target& target)
{
    target = Target{};
    // The kernel's lookup decides which links may be followed.
    int found = ::open(name, O_PATH | O_CLOEXEC);
    if (found < 0) {
        if (errno != ENOENT) return failed(errno);
        Place p = place_of(name);
        if (p.leaf.empty() || p.leaf == "." || p.leaf == "..") return failed(EISDIR);
        int folder = ::open(p.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return failed(errno);
        struct stat entry;
        if (::fstatat(folder, p.leaf.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link to nothing: the file it would create is nobody's choice
            // but the link's, so it is not made.
            ::close(folder);
            return Failure{EACCES, "is a link to a missing file, which is not followed"};
        }
        target.folder = folder;
        target.folder_name = p.folder;
        target.leaf = p.leaf;
        return {};
    }
    struct stat file;
    int error = ::fstat(found, &file) != 0 ? errno : S_ISDIR(file.st_mode) ? EISDIR : 0;
    ::close(found);
    if (error) return failed(error);
    target.file = file;
    // The links again, step by step, to the directory entry of that file.
    std::string at = name;
    for (int hop = 0;; ++hop) {
        if (hop == hop_limit) return failed(ELOOP);
        Place p = place_of(at);
        int folder = ::open(p.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return failed(errno);
        struct stat entry;
        if (::fstatat(folder, p.leaf.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return failed(errno, folder);
        if (!S_ISLNK(entry.st_mode)) {
            // Changed since the lookup: nothing is written on a guess.
            if (!same_file(entry, file)) return failed(EAGAIN, folder);
            if (!S_ISREG(file.st_mode)) {
                ::close(folder);
                target.kind = Target::Kind::in_place;
                return {};
            }
            target.kind = Target::Kind::regular;
            target.folder = folder;
            target.folder_name = p.folder;
            target.leaf = p.leaf;
            return {};
        }
        if (on_proc(folder)) {
            // A descriptor by name: its link is no directory entry to
            // replace, so only what can be written as it is open is kept.
            target.own = own_descriptor(folder, p.leaf, file);
            ::close(folder);
            target.kind = S_ISREG(file.st_mode) ? Target::Kind::descriptor_file : Target::Kind::in_place;
            return {};
        }
        std::string link = link_text(folder, p.leaf);
        ::close(folder);
        if (link.empty()) return failed(EAGAIN);
        at = link[0] == '/' ? link : p.folder + "/" + link;
    }
}

void release_target(Target& target)
{
    if (target.folder >= 0) ::close(target.folder);
    target.folder = -1;
}

bool names_special_file(const char* name)
{
    Target target;
    if (resolve_target(name, target)) return false;
    release_target(target);
    return target.kind == Target::Kind::in_place || target.kind == Target::Kind::descriptor_file;
}

std::string directory_shown(const std::string& folder_name)
{
    return folder_name == "." ? "the current directory" : "directory " + shown_name(folder_name);
}

}  // namespace sys::host
