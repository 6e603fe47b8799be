// Names for GoogleTest's parameterised rows, made from the row's own words
// so that a CTest name says which case it is and stays the same run to run.
#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

// A row's description as a test name: letters and digits kept, every run of
// anything else one underscore ("a jump to 0:0" -> a_jump_to_0_0).
inline std::string row_name(std::string_view text)
{
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// Literal text (a command tail) as a test name, character by character, so
// that texts differing in blanks get different names: a blank is "_", a TAB
// "_TAB_", any other sign x and its hex code ("x2E" for ".").
inline std::string text_name(std::string_view text)
{
    std::string name = "text_";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) name += c;
        else if (c == ' ') name += '_';
        else if (c == '\t') name += "_TAB_";
        else name += "x" + std::string(1, "0123456789ABCDEF"[u >> 4]) + "0123456789ABCDEF"[u & 15];
    }
    return name;
}

}  // namespace test_support
