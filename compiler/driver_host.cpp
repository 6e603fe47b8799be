#include "compiler/driver_host.hpp"
#include <cstdio>
#include <cstring>
#include <string>
#include "host/arguments.hpp"
#include "services.hpp"

namespace keyquill::compiler {

namespace {

constexpr size_t command_tail_room = 126;

struct GivenNames {
    std::string source, data;
    bool given = false;
    bool replace = false;
} given;

void form_host_name(char* name, const std::string& text, const char* extension)
{
    std::string whole = text.find('.') == std::string::npos ? text + extension : text;
    whole.resize(std::min(whole.size(), host_name_room - 1));
    std::memcpy(name, whole.c_str(), whole.size() + 1);
}

}  // namespace

void answer_host_options()
{
    const char* first = sys::argument(1);
    if (given.given || !first) return;
    if (!std::strcmp(first, "--help")) {
        std::printf(
            "Usage: keyquill-compiler [SOURCE [DATA]]\n"
            "Compiles a macro source file into a data file, exactly as COMPILER.COM\n"
            "does on DOS: \".SRC\" is added to a SOURCE and \".KEY\" to a DATA that holds\n"
            "no \".\", a missing name is asked for, and an existing data file is\n"
            "replaced only after Enter. The words after SOURCE, joined by blanks,\n"
            "name the data file.\n"
            "Exit status: 0 without errors, 1 when any error was reported.\n"
            "See also keyquill(1): keyquill compile, decompile, list and check.\n");
        sys::exit(0);
    }
    if (!std::strcmp(first, "--version")) {
        std::printf("keyquill-compiler (Keyquill) 1.00\n");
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
        size_t data_start = end == std::string::npos ? end : tail.find_first_not_of(' ', end);
        if (data_start == std::string::npos) return false;  // the data prompt finds it too big
        given.source = tail.substr(start, end - start);
        given.data = tail.substr(data_start, tail.find_last_not_of(' ') + 1 - data_start);
    }
    form_host_name(source_name, given.source, ".SRC");
    form_host_name(data_name, given.data, ".KEY");
    return true;
}

bool replace_without_asking() { return given.replace; }

void give_names(const char* source, const char* data, bool replace_without_asking)
{
    given = GivenNames{source, data, true, replace_without_asking};
}

}  // namespace keyquill::compiler
