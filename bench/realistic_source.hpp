// A realistic source for the compiler's scaling bench, of any size.
#pragma once
#include <algorithm>
#include <string>

namespace bench {

// A realistic source of about `bytes` bytes: the settings, then 50 macros
// (fewer below 8 KB, where 50 with a body each do not fit: one per 160
// bytes), each with a comment of its own, a body of text and keys, and
// comment lines between them; bodies and comments grow with the size alike.
inline std::string realistic_source(size_t bytes)
{
    static const char* const keys[50] = {
        "ALTA", "ALTB", "ALTC", "ALTD", "ALTE", "ALTF", "ALTG", "ALTH", "ALTI", "ALTJ",
        "ALTK", "ALTL", "ALTM", "ALTN", "ALTO", "ALTP", "ALTQ", "ALTR", "ALTS", "ALTT",
        "ALTU", "ALTV", "ALTW", "ALTX", "ALTY", "ALTZ", "F1", "F2", "F3", "F4",
        "F5", "F6", "F7", "F8", "F9", "SHIFTF1", "SHIFTF2", "SHIFTF3", "SHIFTF4", "SHIFTF5",
        "CTRLF1", "CTRLF2", "CTRLF3", "CTRLF4", "CTRLF5", "CTRLF6", "CTRLF7", "CTRLF8", "CTRLF9", "CTRLF10"};
    const std::string head = "{BREAK}={ON}\r\n{MACROTOGGLE}={ALT F10}\r\n";
    const std::string body = "cd \\work{ENTER}\tdir /w *.txt{ENTER}copy a:*.* b: /v{enter}{F3}{Home}";
    const std::string comment = "; this line is comment: {F5} {Ctrl_A} and {ENTER} are passed over\r\n";
    size_t macros = std::min<size_t>(50, std::max<size_t>(1, bytes / 160));
    // Per macro: its key and comment, then bodies and comment lines in about
    // equal parts.
    size_t per_macro = bytes > head.size() ? (bytes - head.size()) / macros : 0;
    size_t share = per_macro / 2;
    std::string s = head;
    for (size_t m = 0; m < macros; ++m) {
        size_t start = s.size();
        s += std::string("{KEY}={") + keys[m] + "} the macro on " + keys[m] + "\r\n{START}";
        for (size_t n = 0; n + body.size() <= share || n == 0; n += body.size()) s += body;
        s += "{STOP}\r\n";
        while (s.size() - start + comment.size() <= per_macro) s += comment;
    }
    while (s.size() + comment.size() <= bytes) s += comment;
    return s;
}

}  // namespace bench
