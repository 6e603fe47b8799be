// The service API on POSIX, so host programs run the very same driver code.
// DOS handles map to file descriptors (created files: host/created_files);
// errno maps to the nearest DOS code (host/dos_codes).
#include "services.hpp"
#include "host/arguments.hpp"
#include "host/created_files.hpp"
#include "host/fault_injection.hpp"
#include "host/dos_codes.hpp"
#include "host/fatal_signals.hpp"
#include "host/standard_handles.hpp"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <ctime>
#include <termios.h>
#include <unistd.h>

namespace sys {
namespace {

uint8_t tail[128] = {0, '\r'};
int argument_total;
char** arguments;

bool stdin_is_terminal() { return isatty(0) != 0; }

void out(const void* bytes, size_t n) { host::write_console(bytes, n); }

}  // namespace

void print_string(const char* text)
{
    out(text, std::strchr(text, '$') - text);
}

void print_char(char c) { out(&c, 1); }

namespace {

// One byte from standard input; a terminal gives it at once, without echo
// and with Ctrl-C as a byte, as DOS's read without echo does. A signal that
// ends the run meanwhile gives the terminal back as found.
ssize_t read_raw_byte(unsigned char& c)
{
    termios as_found;
    if (::tcgetattr(0, &as_found) != 0) return ::read(0, &c, 1);
    host::note_terminal(as_found);
    termios raw = as_found;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(0, TCSANOW, &raw);
    ssize_t n;
    do n = ::read(0, &c, 1);
    while (n < 0 && errno == EINTR);
    ::tcsetattr(0, TCSANOW, &as_found);
    host::forget_terminal();
    return n;
}

}  // namespace

uint8_t read_key()
{
    unsigned char c;
    // The end of input is taken as Ctrl-C, which ends the program as DOS would.
    if (read_raw_byte(c) != 1 || c == 3) {
        out("^C\r\n", 4);
        exit(1);
    }
    return c == '\n' ? '\r' : c;
}

void line_input(uint8_t* buffer)
{
    // Characters beyond the room are dropped, as DOS beeps and refuses them.
    uint8_t room = buffer[0] ? buffer[0] - 1 : 0;
    uint8_t count = 0;
    std::string echo;  // as DOS shows the line: each refused character is a beep
    host::before_reading_an_answer();
    for (;;) {
        unsigned char c;
        if (::read(0, &c, 1) != 1) {
            if (count == 0) {
                out("^C\r\n", 4);
                exit(1);
            }
            break;
        }
        if (c == '\n' || c == '\r') break;
        if (c == 3) {
            if (!stdin_is_terminal()) out(echo.data(), echo.size());
            out("^C\r\n", 4);
            exit(1);
        }
        if (count < room) {
            buffer[2 + count++] = c;
            echo += char(c);
        } else {
            echo += '\a';
        }
    }
    buffer[1] = count;
    buffer[2 + count] = '\r';
    // DOS echoes what is typed and the CR; a terminal has echoed it already.
    if (!stdin_is_terminal()) {
        echo += '\r';
        out(echo.data(), echo.size());
    }
}

uint8_t dos_major_version() { return 5; }

Result create(const char* name, uint16_t) { return host::create_file(name); }

Result open(const char* name, uint8_t mode)
{
    int flags = (mode & 3) == 0 ? O_RDONLY : (mode & 3) == 1 ? O_WRONLY : O_RDWR;
    int fd = ::open(name, flags);
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            return Result{0, host::dos_code(EISDIR, name)};
        }
    }
    if (fd < 0) return Result{0, host::dos_code(errno, name)};
    return Result{uint16_t(fd), 0};
}

uint16_t close(uint16_t handle)
{
    if (uint16_t code; host::close_created(handle, code)) return code;
    return ::close(handle) == 0 ? 0 : host::dos_code(errno, nullptr);
}

Result read(uint16_t handle, void* buffer, uint16_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result{0, host::dos_code(errno, nullptr)};
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return Result{uint16_t(done), 0};
}

Result write(uint16_t handle, const void* buffer, uint16_t count)
{
    int error;
    size_t done;
    if (!host::write_created(handle, buffer, count, done, error)) done = host::write_all(handle, buffer, count, error);
    // DOS reports a full disk as a short write.
    if (error && done < count && error != ENOSPC && error != EFBIG) return Result{0, host::dos_code(error, nullptr)};
    if (error && done < count) host::note_short_write(error);
    return Result{uint16_t(done), 0};
}

// A created file is thrown away, so the file it was to replace stays. A
// device or pipe is never unlinked: as root that would take /dev/null.
uint16_t remove(const char* name)
{
    if (uint16_t code; host::remove_created(name, code)) return code;
    struct stat st;
    if (::lstat(name, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return host::dos_code(EPERM, name);
    return ::unlink(name) == 0 ? 0 : host::dos_code(errno, name);
}

SeekResult seek(uint16_t handle, uint8_t method, uint32_t offset)
{
    int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
    off_t at = ::lseek(handle, off_t(int32_t(offset)), whence);
    if (at < 0) return SeekResult{0, host::dos_code(errno, nullptr)};
    return SeekResult{uint32_t(at), 0};
}

uint16_t get_stamp(uint16_t handle, Stamp& stamp)
{
    struct stat st;
    if (::fstat(handle, &st) != 0) return host::dos_code(errno, nullptr);
    std::tm t;
    localtime_r(&st.st_mtime, &t);
    int year = t.tm_year + 1900 < 1980 ? 1980 : t.tm_year + 1900;
    stamp.time = uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    stamp.date = uint16_t((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    return 0;
}

uint16_t set_stamp(uint16_t handle, Stamp stamp)
{
    std::tm t{};
    t.tm_year = (stamp.date >> 9) + 80;
    t.tm_mon = ((stamp.date >> 5) & 15) - 1;
    t.tm_mday = stamp.date & 31;
    t.tm_hour = stamp.time >> 11;
    t.tm_min = (stamp.time >> 5) & 63;
    t.tm_sec = (stamp.time & 31) * 2;
    t.tm_isdst = -1;
    // A device or pipe written in place keeps its own times.
    struct stat st;
    if (::fstat(handle, &st) == 0 && !S_ISREG(st.st_mode)) return 0;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::mktime(&t);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::futimens(handle, times) == 0 ? 0 : host::dos_code(errno, nullptr);
}

uint8_t* command_tail() { return tail; }

void exit(uint8_t code)
{
    host::discard_created_files();
    std::exit(host::final_status(code));
}

void exit_dos1() { exit(0); }

// Joins the arguments into a DOS command tail: one blank, then the words
// separated by single blanks, cut at 126 characters like DOS's own.
void set_command_tail(int argc, char** argv)
{
    argument_total = argc;
    arguments = argv;
    std::string text;
    for (int i = 1; i < argc; ++i) {
        text += ' ';
        text += argv[i];
    }
    if (text.size() > 126) text.resize(126);
    tail[0] = uint8_t(text.size());
    std::memcpy(tail + 1, text.data(), text.size());
    tail[1 + text.size()] = '\r';
}

int argument_count() { return argument_total; }

const char* argument(int index) { return index < argument_total ? arguments[index] : nullptr; }

}  // namespace sys
