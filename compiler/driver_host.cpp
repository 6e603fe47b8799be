#include "compiler/driver_host.hpp"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include "compiler/driver_texts.hpp"
#include "host/arguments.hpp"
#include "host/created_files.hpp"
#include "host/dos_codes.hpp"
#include "host/shown_name.hpp"
#include "host/standard_handles.hpp"
#include "host/target_resolution.hpp"
#include "services.hpp"

namespace keyquill::compiler {

namespace {

// The blank before each argument counts too: two names of 62 characters make 2 * 63 = 126 and
// still go to the DOS reader.
constexpr size_t command_tail_room = 126;

// The flag `given` is set by give_names alone; names cut from the arguments are stored here
// without it.
struct GivenNames {
    std::string source, data;
    bool given = false;
    bool replace = false;
} given;

// The warning without its promise, for a run that does not wait.
const char text_replaced_without_asking[] =
    "WARNING: A file with the same filename\r\n"
    "as your data file already exists! File\r\n"
    "will be overwritten.\r\n"
    "\n$";

}  // namespace

void answer_host_options()
{
    const char* first = sys::argument(1);
    if (given.given || !first) return;
    if (!std::strcmp(first, "--help") || !std::strcmp(first, "-h")) {
        sys::host::write_output(
            "Usage: keyquill-compiler [SOURCE [DATA]]\n"
            "Compiles a macro source file into a data file, exactly as COMPILER.COM\n"
            "does on DOS: \".SRC\" is added to a SOURCE and \".KEY\" to a DATA that holds\n"
            "no \".\", a missing name is asked for, and an existing data file is\n"
            "replaced only after Enter. The words after SOURCE, joined by blanks,\n"
            "name the data file. The data file is written under a temporary name\n"
            "and takes its place only when complete: an error leaves an existing\n"
            "data file as it was.\n"
            "Exit status: 0 without errors, 1 when any error was reported, 3 when the\n"
            "data file was written but its report was lost.\n"
            "See also keyquill(1): keyquill compile, decompile, list and check.\n");
        sys::exit(0);
    }
    if (!std::strcmp(first, "--version")) {
        sys::host::write_output("keyquill-compiler (Keyquill) 1.00\n");
        sys::exit(0);
    }
}

bool take_host_names(char* source_name, char* data_name)
{
    if (!given.given) {
        // A tail that fits is read as DOS reads it; a longer one the same
        // way, without the cut: the first word, then the rest.
        std::string tail;
        for (int i = 1; sys::argument(i); ++i) tail += std::string(" ") + sys::argument(i);
        if (tail.size() <= command_tail_room) return false;
        size_t start = tail.find_first_not_of(' ');
        size_t end = tail.find(' ', start);
        // A tail of blanks alone gives npos for start, and so for end and data_start, and leaves
        // by the return below before substr could throw.
        size_t data_start = end == std::string::npos ? end : tail.find_first_not_of(' ', end);
        if (data_start == std::string::npos) return false;  // the data prompt finds it too big
        given.source = tail.substr(start, end - start);
        given.data = tail.substr(data_start, tail.find_last_not_of(' ') + 1 - data_start);
    }
    form_host_name(source_name, given.source.c_str(), ".SRC");
    form_host_name(data_name, given.data.c_str(), ".KEY");
    return true;
}

bool names_special_file(const char* name) { return sys::host::names_special_file(name); }

void form_host_name(char* name, const char* text, const char* extension)
{
    std::string whole = text;
    if (whole.find('.') == std::string::npos && !names_special_file(text)) whole += extension;
    // Cutting to 4100 characters leaves the last byte of the 4101 for the terminator, which the
    // copy below includes.
    whole.resize(std::min(whole.size(), host_name_room - 1));
    std::memcpy(name, whole.c_str(), whole.size() + 1);
}

void take_device_as_given(char* name, size_t length)
{
    // For "/dev/null" with ".KEY" added, length is 9: the cut at the "." leaves the bare device
    // name to test, and the "." comes back if it is not special. Where no extension was added,
    // this character is already the terminator and nothing changes.
    char kept = name[length];
    name[length] = 0;
    if (!names_special_file(name)) name[length] = kept;
}

void show_prompts_on_terminal(bool on) { sys::host::console_on_input_terminal(on); }

void hold_console_output() { sys::host::hold_console(); }

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

[[noreturn]] void refuse(const std::string& message)
{
    sys::host::drop_console();
    std::fprintf(stderr, "%s: %s; nothing written\n", program_invocation_short_name, message.c_str());
    sys::exit(1);
}

}  // namespace

void settle_console(const char* source_name, const char* data_name)
{
    struct stat out, in, data, err;
    bool out_known = ::fstat(1, &out) == 0;
    // The report would overwrite the very source being read.
    if (out_known && S_ISREG(out.st_mode) && ::stat(source_name, &in) == 0 && same_file(out, in))
        refuse("standard output: is the same file as " + sys::host::shown_name(source_name));
    // The data goes where standard output leads (/dev/stdout, or the file
    // itself): the report goes to standard error, so that the two never
    // share a file or pipe. A device such as a terminal or /dev/null is
    // no file to share.
    if (out_known && !S_ISCHR(out.st_mode) && ::stat(data_name, &data) == 0 && same_file(out, data)) {
        if (::fstat(2, &err) == 0 && same_file(err, data))
            refuse(sys::host::shown_name(data_name) + ": standard output and standard error both lead there");
        sys::host::console_to_standard_error();
    }
    sys::host::release_console();
}

char* name_in_report(char* name)
{
    static std::string marked;
    marked = sys::host::name_with_marks(name);
    return marked.data();
}

bool warn_before_replacing()
{
    if (given.replace) {
        sys::print_string(text_replaced_without_asking);
        return false;
    }
    // The answer comes from standard input: on a terminal, so does the text,
    // also when standard output goes elsewhere.
    const char* terminal = isatty(0) ? ttyname(0) : nullptr;
    // O_NOCTTY keeps the open from making this the controlling terminal. If it fails, the warning
    // goes out the usual way and the run still waits.
    int fd = terminal ? ::open(terminal, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) {
        sys::print_string(text_overwrite_warning);
        return true;
    }
    // The write below bypasses stdio, so text still buffered there must go out first to keep its
    // place before the warning.
    std::fflush(stdout);
    const char* end = std::strchr(text_overwrite_warning, '$');
    (void)!::write(fd, text_overwrite_warning, size_t(end - text_overwrite_warning));
    ::close(fd);
    return true;
}

uint16_t keep_data_file(const char* data_name) { return sys::keep_created_file(data_name); }

void tell_system_reason(const char* name)
{
    std::string reason = sys::take_system_reason();
    if (!reason.empty())
        std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, sys::host::shown_name(name).c_str(),
                     reason.c_str());
}

void tell_short_write(const char* name)
{
    static bool told;
    if (!told) tell_system_reason(name);
    told = true;
}

void tell_same_file(const char* data, const char* source)
{
    std::fprintf(stderr, "%s: %s: is the same file as %s; nothing written\n", program_invocation_short_name,
                 sys::host::shown_name(data).c_str(), sys::host::shown_name(source).c_str());
}

void give_names(const char* source, const char* data, bool replace_without_asking)
{
    // The strings copy both names, so the caller's pointers need not outlive this call.
    given = GivenNames{source, data, true, replace_without_asking};
}

}  // namespace keyquill::compiler
