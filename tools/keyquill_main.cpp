// keyquill: the host tool for data files. compile runs the very driver of
// COMPILER.COM; decompile, list and check read data files ("-" reads
// standard input). Usage and file messages go to standard error, prefixed
// with the program's name; exit status 0 on success, 1 after a compile or
// data-file error or lost output, 2 on misuse, 3 when a compile wrote its
// data file but its report was lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "common/data_file_check.hpp"
#include "compiler/driver_host.hpp"
#include "host/arguments.hpp"
#include "host/file_replacement.hpp"
#include "host/shown_name.hpp"
#include "host/standard_handles.hpp"
#include "services.hpp"
#include "tools/data_file_view.hpp"
#include "tools/data_listing.hpp"
#include "tools/decompiler.hpp"
#include "compiler/memory_compile.hpp"

namespace {

using namespace keyquill::tools;
using keyquill::compiler::compile_in_memory;
using keyquill::compiler::MemoryCompile;

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
const char program[] = "keyquill";

struct Command {
    const char* name;
    const char* usage;
    const char* help;  // after the usage line
    int (*run)(const std::vector<std::string>& operands, const std::string& output);
};

int complain(int status, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return status;
}

int usage_error(const std::string& message)
{
    return complain(exit_usage, message + " (try '" + program + " --help')");
}

const char standard_stream[] = "-";

std::string shown_name(const std::string& path)
{
    return path == standard_stream ? "standard input" : sys::host::shown_name(path);
}

// A data file whole (standard input for "-"); false (reported) when it
// cannot be read. `size` is the whole size, also past what is kept.
bool read_data(const std::string& path, std::vector<uint8_t>& bytes, size_t& size)
{
    int fd = path == standard_stream ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        complain(exit_failed, shown_name(path) + ": " + std::strerror(fd < 0 ? errno : EISDIR));
        if (fd > 0) ::close(fd);
        return false;
    }
    // One byte past the largest size is enough to refuse a bigger file.
    bytes.assign(keyquill::data_file::largest_size + 2, 0);
    size = 0;
    for (;;) {
        uint8_t spill[4096];
        uint8_t* into = size < bytes.size() ? bytes.data() + size : spill;
        size_t room = size < bytes.size() ? bytes.size() - size : sizeof spill;
        ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            complain(exit_failed, shown_name(path) + ": " + std::strerror(errno));
            if (fd > 0) ::close(fd);
            return false;
        }
        if (n == 0) break;
        size += size_t(n);
    }
    if (fd > 0) ::close(fd);
    bytes.resize(std::min(size, bytes.size()));
    return true;
}

// A refusal, with the size when the size is the fault.
std::string refusal(const ViewReading& reading, size_t size)
{
    namespace df = keyquill::data_file;
    if (reading.fault != df::fault_name(df::Fault::size)) return fault_text(reading);
    return "size of " + std::to_string(size) + " bytes (a data file holds an odd number of " +
           std::to_string(df::smallest_size) + " to 65,533 bytes)";
}

// The data file and its view; false (reported) when unreadable or refused.
bool read_view(const std::string& path, std::vector<uint8_t>& bytes, ViewReading& reading)
{
    size_t size;
    if (!read_data(path, bytes, size)) return false;
    reading = read_data_file_view(bytes.data(), bytes.size());
    if (!reading.ok()) {
        complain(exit_failed, shown_name(path) + ": " + refusal(reading, size));
        return false;
    }
    return true;
}

// The file a name stands for ("-" for what standard input reads), links
// followed by the kernel; false when there is none.
bool file_status(const std::string& name, struct stat& st)
{
    return name == standard_stream ? ::fstat(0, &st) == 0 : ::stat(name.c_str(), &st) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Two names of one file (through links or other spellings); false when
// either does not exist.
bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return file_status(a, sa) && file_status(b, sb) && same_file(sa, sb);
}

// Standard output open on the regular file `input` names: what the run
// prints there would overwrite or lengthen what it reads.
bool output_is_file(const std::string& input)
{
    struct stat in, out;
    return file_status(input, in) && S_ISREG(in.st_mode) && ::fstat(1, &out) == 0 && same_file(in, out);
}

int refuse_same_file(const std::string& output, const std::string& input)
{
    return complain(exit_failed, output + ": is the same file as " + input + "; nothing written");
}

int refuse_standard_output(const std::string& input)
{
    return refuse_same_file("standard output", shown_name(input));
}

// The source complete under a temporary name, then in OUTPUT's place.
int write_source(const std::string& output, const std::string& source)
{
    sys::host::Replacement file;
    sys::host::Failure failure = sys::host::begin_replacement(output.c_str(), file);
    if (!failure) {
        int error;
        sys::host::write_replacement(file, source.data(), source.size(), error);
        failure = error ? sys::host::Failure{error, ""} : sys::host::commit_replacement(file);
    }
    if (failure) {
        sys::host::discard_replacement(file);
        return complain(exit_failed, sys::host::shown_name(output) + ": cannot be written: " + failure.text());
    }
    return exit_ok;
}

int run_compile(const std::vector<std::string>& operands, const std::string&)
{
    if (operands.size() > 2) return usage_error("compile takes SOURCE and DATA only");
    bool terminal = isatty(0);
    if (operands.size() < 2 && !terminal)
        return usage_error("compile needs SOURCE and DATA when standard input is no terminal");
    for (const std::string& name : operands) {
        // An unset variable in a script, not the hidden ".KEY" it would make.
        if (name.empty()) return usage_error("compile: an empty name names no file");
        if (name.size() >= keyquill::compiler::host_name_room - 4)
            return usage_error("name too long: " + sys::host::shown_name(name));
        if (name == standard_stream) return usage_error("compile reads and writes named files only, not '-'");
    }
    std::vector<const char*> tail_words{program};
    if (operands.size() == 2) {
        std::string source_name(keyquill::compiler::host_name_room, '\0'), data_name = source_name;
        keyquill::compiler::form_host_name(source_name.data(), operands[0].c_str(), ".SRC");
        keyquill::compiler::form_host_name(data_name.data(), operands[1].c_str(), ".KEY");
        if (same_file(source_name.c_str(), data_name.c_str()))
            return refuse_same_file(shown_name(data_name.c_str()), shown_name(source_name.c_str()));
        keyquill::compiler::give_names(operands[0].c_str(), operands[1].c_str(), !terminal);
    } else if (operands.size() == 1) {
        // The data-file prompt reads the source text from a command tail.
        if (operands[0].find(' ') != std::string::npos) return usage_error("a SOURCE holding a blank needs DATA");
        tail_words.push_back(operands[0].c_str());
    }
    sys::set_command_tail(int(tail_words.size()), const_cast<char**>(tail_words.data()));
    program_main();
}

int run_decompile(const std::vector<std::string>& operands, const std::string& output)
{
    if (operands.size() != 1) return usage_error("decompile takes one DATA file");
    const std::string& input = operands[0];
    bool to_file = !output.empty() && output != standard_stream;
    // Refused before anything is read or written: the output would replace its input.
    if (to_file && same_file(input, output)) return refuse_same_file(sys::host::shown_name(output), shown_name(input));
    if (!to_file && output_is_file(input)) return refuse_standard_output(input);
    std::vector<uint8_t> bytes;
    ViewReading reading;
    if (!read_view(input, bytes, reading)) return exit_failed;
    std::string source = source_text(reading.view);
    // The proof the decompiler promises, made before anything is written.
    if (compile_in_memory(source).data != bytes)
        return complain(exit_failed, shown_name(input) + ": internal error: the source does not compile back");
    if (!to_file) {
        sys::host::write_output(source);
        return exit_ok;
    }
    return write_source(output, source);
}

int run_list(const std::vector<std::string>& operands, const std::string&)
{
    if (operands.size() != 1) return usage_error("list takes one DATA file");
    if (output_is_file(operands[0])) return refuse_standard_output(operands[0]);
    std::vector<uint8_t> bytes;
    ViewReading reading;
    if (!read_view(operands[0], bytes, reading)) return exit_failed;
    sys::host::write_output(listing_text(reading.view));
    return exit_ok;
}

int run_check(const std::vector<std::string>& operands, const std::string&)
{
    if (operands.size() != 1) return usage_error("check takes one DATA file");
    if (output_is_file(operands[0])) return refuse_standard_output(operands[0]);
    std::vector<uint8_t> bytes;
    size_t size;
    if (!read_data(operands[0], bytes, size)) return exit_failed;
    namespace df = keyquill::data_file;
    df::Check check = df::check_data_file(bytes.data(), bytes.size());
    if (check.fault != df::Fault::none) {
        ViewReading reading{{}, df::fault_name(check.fault), check.offset};
        return complain(exit_failed, shown_name(operands[0]) + ": " + refusal(reading, size));
    }
    sys::host::write_output(shown_name(operands[0]) + ": " + std::to_string(check.macro_count) + " macro(s), no fault\n");
    return exit_ok;
}

const Command commands[] = {
    {"compile", "keyquill compile SOURCE [DATA]",
     "Compiles SOURCE into DATA with the same bytes and the same console text as\n"
     "COMPILER.COM: \".SRC\" is added to a SOURCE and \".KEY\" to a DATA without a\n"
     "\".\" (not to the name of a device). DATA is written under a temporary name\n"
     "beside it and takes its place only when complete: an error or an\n"
     "interruption leaves an existing DATA as it was. A DATA that is SOURCE, a\n"
     "standard output open on SOURCE, and a descriptor's name (/dev/fd/N) for a\n"
     "regular file are refused. When DATA leads where standard output goes, the\n"
     "report goes to standard error. When standard input is a terminal, a missing\n"
     "name is asked for and an existing DATA is replaced only after Enter, the\n"
     "warning shown on that terminal; otherwise both names are needed and an\n"
     "existing DATA is replaced without waiting.\n"
     "Exit status: 0 without errors, 1 when the compiler reported any or its\n"
     "report was lost before DATA was written, 2 misuse, 3 DATA written but its\n"
     "report lost.\n",
     run_compile},
    {"decompile", "keyquill decompile DATA [-o SOURCE]",
     "Writes a source file (to SOURCE, or to standard output) that compiles back\n"
     "to DATA byte for byte: the {BREAK} setting, the {MACROTOGGLE} setting when\n"
     "DATA has a toggle key, then each macro as {KEY}{name}, {START}, its body\n"
     "and {STOP}. Printable characters stand as text, \"{\" as {{}, every other\n"
     "key by its expression key name. Lines end with CR LF.\n"
     "A DATA file the compiler could not have written (one the data file check\n"
     "refuses, or one holding a key word that no expression key yields) is\n"
     "refused with the fault and its offset, and nothing is written.\n"
     "DATA \"-\" is standard input, SOURCE \"-\" standard output; -o is given once.\n"
     "SOURCE is written under a temporary name and replaces a file only when\n"
     "complete; a SOURCE that is DATA, by any name or link, a standard output\n"
     "open on DATA, and a descriptor's name (/dev/fd/N) for a regular file are\n"
     "refused.\n"
     "Exit status: 0 written, 1 refused, unreadable or not written, 2 misuse.\n",
     run_decompile},
    {"list", "keyquill list DATA",
     "Shows DATA as a table: the break setting, the toggle key and, for each\n"
     "macro, its key, its number of key words and its body as source text (a\n"
     "character without a key of its own is shown as <E9h>). Refuses DATA as\n"
     "decompile does. DATA \"-\" is standard input.\n"
     "Exit status: 0 shown, 1 refused or unreadable, 2 misuse.\n",
     run_list},
    {"check", "keyquill check DATA",
     "Checks the invariants of every data file the compiler writes: odd size of\n"
     "9 to 65,533 bytes, options byte 00h or 01h, a toggle key and macro keys\n"
     "that are macro definable and not repeated, no empty or unterminated\n"
     "macro, no directive code. DATA \"-\" is standard input.\n"
     "Exit status: 0 with the number of macros, 1 with the fault and its offset,\n"
     "2 misuse.\n",
     run_check},
};

const char version_text[] = "keyquill (Keyquill) 1.00\n";

void print_program_help()
{
    std::string text = "Usage: keyquill COMMAND [ARGUMENTS]\n"
                       "Compiles, decompiles, lists and checks Keyquill macro data files (.KEY).\n\n"
                       "Commands:\n";
    for (const Command& command : commands) text += std::string("  ") + command.usage + "\n";
    text += "\n'keyquill COMMAND --help' (or -h) describes each. keyquill-compiler is the\n"
            "compiler alone, as on DOS. Exit status: 0 success, 1 compile or data-file\n"
            "error or lost output, 2 usage error, 3 data file written but its report\n"
            "lost.\n";
    sys::host::write_output(text);
}

int run_command(const Command& command, int argc, char** argv)
{
    std::vector<std::string> operands;
    std::string output;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        std::string word = argv[i];
        if (options && word == "--") {
            options = false;
        } else if (options && (word == "--help" || word == "-h")) {
            sys::host::write_output(std::string("Usage: ") + command.usage + "\n" + command.help);
            return exit_ok;
        } else if (options && word == "--version") {
            sys::host::write_output(version_text);
            return exit_ok;
        } else if (options && command.run == run_decompile && word == "-o") {
            if (++i == argc || !*argv[i]) return usage_error("-o needs a SOURCE name");
            if (!output.empty()) return usage_error("decompile writes one SOURCE: -o is given once");
            output = argv[i];
        } else if (options && word != standard_stream && word[0] == '-') {
            return usage_error(std::string(command.name) + ": unknown option " + sys::host::quoted_word(word));
        } else {
            operands.push_back(word);
        }
    }
    return command.run(operands, output);
}

int run_program(int argc, char** argv)
{
    if (argc < 2) return usage_error("a command is needed: compile, decompile, list or check");
    std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        print_program_help();
        return exit_ok;
    }
    if (first == "--version") {
        sys::host::write_output(version_text);
        return exit_ok;
    }
    for (const Command& command : commands)
        if (first == command.name) return run_command(command, argc - 2, argv + 2);
    return usage_error("unknown command " + sys::host::quoted_word(first));
}

}  // namespace

int main(int argc, char** argv)
{
    sys::host::settle_standard_handles();
    return sys::host::final_status(run_program(argc, argv));
}
