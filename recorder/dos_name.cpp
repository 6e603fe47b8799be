#include "recorder/dos_name.hpp"

namespace keyquill::recorder {

namespace {

bool path_separator(char c) { return c == '\\' || c == '/' || c == ':'; }
char upper_case(char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; }

}  // namespace

void to_dos_name(char* name)
{
    char* out = name;
    for (const char* in = name; *in;) {
        if (path_separator(*in)) {
            *out++ = *in++;
            continue;
        }
        if (in[0] == '.' && (in[1] == 0 || path_separator(in[1]) || (in[1] == '.' && (in[2] == 0 || path_separator(in[2]))))) {
            while (*in == '.') *out++ = *in++;  // "." and ".."
            continue;
        }
        // one component: up to 8 of its name, then "." and up to 3 more
        int kept = 0, room = 8;
        for (bool extension = false; *in && !path_separator(*in); ++in) {
            if (*in == '.') {
                if (extension) room = 0;  // a second "." ends what DOS reads
                else *out++ = '.', kept = 0, room = 3, extension = true;
                continue;
            }
            if (kept < room) *out++ = upper_case(*in), ++kept;
        }
    }
    *out = 0;
}

}  // namespace keyquill::recorder
