#include "host/fault_injection.hpp"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace sys::host {

namespace {

enum class Kind { none, enospc, eio, short_write, kill };

struct Fault {
    Kind kind = Kind::none;
    unsigned long at = 0;  // the write it strikes, counted from 1
    size_t stored = 0;     // for a short write
    char call[16] = "";    // a call that fails every time, and its errno
    int call_error = 0;
};

int error_named(const char* name)
{
    static const struct {
        const char* name;
        int error;
    } known[] = {{"eperm", EPERM}, {"eacces", EACCES}, {"eio", EIO}, {"enospc", ENOSPC}, {"enotsup", ENOTSUP}};
    for (const auto& k : known)
        if (!std::strcmp(name, k.name)) return k.error;
    return 0;
}

Fault parse(const char* text)
{
    Fault fault;
    if (!text) return fault;
    if (const char* colon = std::strchr(text, ':'); colon && *text >= 'a' && *text <= 'z') {
        size_t length = size_t(colon - text);
        if (length < sizeof fault.call && (fault.call_error = error_named(colon + 1))) {
            std::memcpy(fault.call, text, length);
            fault.call[length] = 0;
        }
        return fault;
    }
    char* rest;
    fault.at = std::strtoul(text, &rest, 10);
    if (*rest++ != ':' || !fault.at) return fault;
    if (!std::strcmp(rest, "enospc")) fault.kind = Kind::enospc;
    else if (!std::strcmp(rest, "eio")) fault.kind = Kind::eio;
    else if (!std::strcmp(rest, "kill")) fault.kind = Kind::kill;
    else if (!std::strncmp(rest, "short=", 6)) {
        fault.kind = Kind::short_write;
        fault.stored = std::strtoul(rest + 6, nullptr, 10);
    }
    return fault;
}

const Fault fault = parse(std::getenv(fault_variable));
unsigned long writes;
bool disk_full;

ssize_t fail_with(int code)
{
    errno = code;
    return -1;
}

}  // namespace

ssize_t write_through_faults(int fd, const void* bytes, size_t count)
{
    if (fault.kind == Kind::none) return ::write(fd, bytes, count);
    if (disk_full) return fail_with(ENOSPC);
    if (++writes != fault.at) return ::write(fd, bytes, count);
    switch (fault.kind) {
    case Kind::enospc: return fail_with(ENOSPC);
    case Kind::eio: return fail_with(EIO);
    case Kind::short_write:
        disk_full = true;
        return ::write(fd, bytes, count < fault.stored ? count : fault.stored);
    case Kind::kill: {
        ssize_t n = ::write(fd, bytes, count);
        ::kill(::getpid(), SIGKILL);
        return n;
    }
    case Kind::none: break;
    }
    return ::write(fd, bytes, count);
}

int injected_error(const char* call)
{
    return fault.call_error && !std::strcmp(call, fault.call) ? fault.call_error : 0;
}

size_t write_all(int fd, const void* bytes, size_t count, int& error)
{
    size_t done = 0;
    error = 0;
    while (done < count) {
        ssize_t n = write_through_faults(fd, static_cast<const char*>(bytes) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    return done;
}

}  // namespace sys::host
