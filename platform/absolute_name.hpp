// The parts of a DOS path resolved as DOS 2.x takes them, for comparing two
// names without opening either: "." parts dropped, each ".." taking the part
// before it (none above the root), repeated "\" as one. Letters keep their
// case: names are compared in either case.
#pragma once

namespace sys {

// `path` starts with "\"; it is rewritten in place ("\" alone for the root).
inline void resolve_parts(char* path)
{
    char* kept = path;
    const char* s = path;
    while (*s) {
        if (*s == '\\') {
            ++s;
            continue;
        }
        const char* end = s;
        while (*end && *end != '\\') ++end;
        if (end - s == 2 && s[0] == '.' && s[1] == '.') {
            while (kept > path && *--kept != '\\') {}
        } else if (end - s != 1 || s[0] != '.') {
            *kept++ = '\\';
            while (s != end) *kept++ = *s++;
        }
        s = end;
    }
    if (kept == path) *kept++ = '\\';
    *kept = 0;
}

}  // namespace sys
