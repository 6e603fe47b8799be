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
int console = 1;     // standard output, or standard error when the data goes to standard output
int terminal = -1;   // the input's terminal while console output goes there
bool holding;
std::string held;
bool file_kept;

bool same_terminal(int a, int b)
{
    struct stat sa, sb;
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev && S_ISCHR(sb.st_mode);
}

void put(int fd, const void* bytes, size_t count)
{
    if (output_error || !count) return;
    int error;
    write_all(fd, bytes, count, error);
    if (error) output_error = error;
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
    if (holding) {
        held.append(static_cast<const char*>(bytes), count);
        return;
    }
    put(console, bytes, count);
}

void hold_console()
{
    // A terminal shows the prompts as they come; a file or pipe can wait.
    struct stat st;
    holding = ::fstat(1, &st) == 0 && !S_ISCHR(st.st_mode);
}

void release_console()
{
    holding = false;
    put(console, held.data(), held.size());
    held.clear();
}

void before_reading_an_answer()
{
    struct stat st;
    // On a terminal the prompt is shown there already.
    if (holding && !isatty(0) && !(::fstat(1, &st) == 0 && S_ISREG(st.st_mode))) release_console();
}

void drop_console()
{
    holding = false;
    held.clear();
}

void console_to_standard_error() { console = 2; }

void write_output(const std::string& text) { put(1, text.data(), text.size()); }

void note_file_kept() { file_kept = true; }

int final_status(int status)
{
    release_console();
    errno = 0;
    if (std::fflush(stdout) != 0 && !output_error) output_error = errno ? errno : EIO;
    if (!output_error) return status;
    if (output_error != EPIPE)
        std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name,
                     console == 2 ? "standard error" : "standard output", std::strerror(output_error));
    return status == 0 && file_kept ? exit_report_lost : 1;
}

}  // namespace sys::host
