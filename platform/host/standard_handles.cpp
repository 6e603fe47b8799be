#include "host/standard_handles.hpp"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "host/fatal_signals.hpp"
#include "host/fault_injection.hpp"

namespace sys::host {

namespace {

int output_error;
int terminal = -1;  // the input's terminal while console output goes there

bool same_terminal(int a, int b)
{
    struct stat sa, sb;
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev && S_ISCHR(sb.st_mode);
}

}  // namespace

void console_on_input_terminal(bool on)
{
    if (terminal >= 0) ::close(terminal);
    terminal = -1;
    if (!on || !isatty(0) || same_terminal(0, 1)) return;
    if (const char* name = ttyname(0)) terminal = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

void settle_standard_handles()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    ::signal(SIGPIPE, SIG_IGN);
    // A file size limit (ulimit -f) then fails the write with EFBIG, an
    // error like a full disk, instead of ending the run mid-file.
    ::signal(SIGXFSZ, SIG_IGN);
    watch_fatal_signals();
}

void write_console(const void* bytes, unsigned long count)
{
    if (terminal >= 0) {
        int error;
        write_all(terminal, bytes, count, error);
        return;
    }
    if (output_error || !count) return;
    std::fflush(stdout);
    if (std::ferror(stdout)) output_error = errno ? errno : EIO;
    int error;
    write_all(1, bytes, count, error);
    if (error && !output_error) output_error = error;
}

int final_status(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        if (!output_error) output_error = errno ? errno : EIO;
    if (!output_error) return status;
    if (output_error != EPIPE)
        std::fprintf(stderr, "%s: standard output: %s\n", program_invocation_short_name, std::strerror(output_error));
    return 1;
}

}  // namespace sys::host
