/*
 * Splits a command tail into source and data text, then builds file names from them. The texts
 * point into the caller's tail and are not copies, so that tail must stay unchanged until the
 * names are formed.
 */
#include "compiler/driver_command_tail.hpp"

namespace keyquill::compiler {

namespace {

constexpr char blank = ' ';

uint8_t skip_blanks(const char* text, uint8_t at, uint8_t length)
{
    while (at < length && text[at] == blank) ++at;
    return at;
}

}  // namespace

TailReading read_command_tail(const char* tail, uint8_t length, NameTexts& texts)
{
    // Position 0 is the separator, so a tail of one character holds no word.
    if (length < 2) return TailReading::source_prompt;
    uint8_t at = skip_blanks(tail, 1, length);
    if (at == length) return TailReading::source_prompt;
    uint8_t start = at;
    while (at < length && tail[at] != blank) ++at;
    texts.source = tail + start;
    texts.source_length = uint8_t(at - start);
    // Everything after the first blank is the data text, a third word included.
    at = skip_blanks(tail, at, length);
    uint8_t end = length;
    while (end > at && tail[end - 1] == blank) --end;
    // With " A B C " (length 7) the source is 1 character at 1, and the data text "B C" is 3
    // characters at 3.
    texts.data = tail + at;
    texts.data_length = uint8_t(end - at);
    return texts.data_length ? TailReading::names : TailReading::data_prompt;
}

void form_file_name(char* name, const char* text, uint8_t length, const char* extension)
{
    // A "." anywhere counts, also in a directory part: "..\A" gets no extension.
    bool has_dot = false;
    for (uint8_t i = 0; i < length; ++i) {
        has_dot |= text[i] == '.';
        *name++ = text[i];
    }
    if (!has_dot)
        while (*extension) *name++ = *extension++;
    *name = 0;
}

uint8_t default_data_name_length(const char* source, uint8_t length)
{
    uint8_t n = 0;
    while (n < length && source[n] != '.') ++n;
    return n;
}

bool same_file_name(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? char(*a - 0x20) : *a;
        char y = *b >= 'a' && *b <= 'z' ? char(*b - 0x20) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace keyquill::compiler
