#include "host/shown_name.hpp"
#include <cstdio>

namespace sys::host {

namespace {

// The length of the printable character that starts at `at` (1 for ASCII,
// 2 to 4 for a UTF-8 sequence), or 0 for a byte that needs an escape.
size_t printable_length(const std::string& text, size_t at)
{
    unsigned char c = text[at];
    if (c >= 0x20 && c < 0x7F) return 1;
    if (c < 0xC2 || c > 0xF4) return 0;  // a control, DEL, a stray continuation or an overlong lead
    size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    unsigned char second = text[at + 1];
    if (c == 0xC2 && second < 0xA0) return 0;  // C1 controls, U+0080 to U+009F
    if (c == 0xE0 && second < 0xA0) return 0;  // overlong
    if (c == 0xED && second > 0x9F) return 0;  // surrogates
    if (c == 0xF0 && second < 0x90) return 0;  // overlong
    if (c == 0xF4 && second > 0x8F) return 0;  // past U+10FFFF
    return length;
}

bool needs_escapes(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        size_t n = printable_length(text, at);
        if (!n) return true;
        at += n;
    }
    return false;
}

std::string escape(unsigned char c)
{
    switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        return octal;
    }
    }
}

}  // namespace

std::string shown_name(const std::string& name)
{
    if (!needs_escapes(name)) return name;
    // Printable runs between single quotes, escapes as $'...' between them.
    std::string shown;
    bool quoted = false, escaping = false;
    for (size_t at = 0; at < name.size();) {
        size_t n = printable_length(name, at);
        if (n) {
            if (escaping) shown += '\'', escaping = false;
            if (!quoted) shown += '\'', quoted = true;
            if (name[at] == '\'') shown += "'\\''";
            else shown.append(name, at, n);
            at += n;
        } else {
            if (quoted) shown += '\'', quoted = false;
            if (!escaping) shown += "$'", escaping = true;
            shown += escape(static_cast<unsigned char>(name[at]));
            ++at;
        }
    }
    if (quoted || escaping) shown += '\'';
    return shown;
}

std::string quoted_word(const std::string& text)
{
    return needs_escapes(text) ? shown_name(text) : "'" + text + "'";
}

std::string name_with_marks(const std::string& name)
{
    std::string marked;
    for (size_t at = 0; at < name.size();) {
        size_t n = printable_length(name, at);
        if (n) marked.append(name, at, n), at += n;
        else marked += '?', ++at;
    }
    return marked;
}

}  // namespace sys::host
