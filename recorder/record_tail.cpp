#include "recorder/record_tail.hpp"
#include "recorder/key_text.hpp"

namespace keyquill::recorder {

namespace {

constexpr uint8_t longest_name = 15;

uint8_t capital(char c) { return uint8_t(c >= 'a' && c <= 'z' ? c - 0x20 : c); }

// /L:NAME, the name without braces in either case.
KeyWord learn_key_named(const char* text, uint8_t length)
{
    char name[longest_name];
    if (length > longest_name) return 0;
    for (uint8_t i = 0; i < length; ++i) name[i] = char(capital(text[i]));
    KeyWord key = named_key_word(name, length);
    return is_macro_definable(key) ? key : 0;
}

}  // namespace

RecordTail read_record_tail(const char* tail, uint8_t length)
{
    RecordTail r{TailVerdict::usage, false, default_learn_key, tail, 0, tail, 0, tail + length, 0};
    uint8_t at = 1;  // the separator after RECORD's own name
    bool any = false, learn_key_given = false;
    while (at < length) {
        while (at < length && tail[at] == ' ') ++at;
        if (at == length) break;
        uint8_t start = at;
        while (at < length && tail[at] != ' ') ++at;
        const char* word = tail + start;
        uint8_t n = uint8_t(at - start);
        any = true;
        if (word[0] == '/') {
            // one switch from each "/" to the next
            for (uint8_t from = 1, to; from <= n; from = uint8_t(to + 1)) {
                for (to = from; to < n && word[to] != '/';) ++to;
                const char* sw = word + from;
                const uint8_t length = uint8_t(to - from);
                if (length == 1 && capital(sw[0]) == 'E') {
                    r.extended = true;
                } else if (length > 2 && capital(sw[0]) == 'L' && sw[1] == ':') {
                    if (learn_key_given) return r.verdict = TailVerdict::repeated_learn_key, r;
                    r.learn_key = learn_key_named(sw + 2, uint8_t(length - 2));
                    if (!r.learn_key) return r.verdict = TailVerdict::bad_learn_key, r;
                    learn_key_given = true;
                } else {
                    return r.verdict = TailVerdict::bad_switch, r;
                }
            }
        } else if (!r.source_length) {
            r.source = word;
            r.source_length = n;
        } else {
            r.program = word;
            r.program_length = n;
            r.arguments = tail + at;
            r.arguments_length = uint8_t(length - at);
            break;
        }
    }
    if (!any) r.verdict = TailVerdict::usage;
    else r.verdict = r.source_length ? TailVerdict::run : TailVerdict::no_source;
    return r;
}

}  // namespace keyquill::recorder
