// Compiler sources from a seed, for the compiler's differential test: the
// grammar of the source language with every kind of junk mixed in. Every
// expression key name in random case, split by blanks, underscores, TABs,
// line breaks and dropped bytes; unknown, empty, unclosed and 15- to
// 17-character names; comments with and without braces; empty, unfinished
// and nested definitions, directives in bodies, missing {START} and {STOP};
// TABs and dropped bytes anywhere, a shift of the whole source so that all
// of it falls on every place of a 256-byte block; now and then a body long
// enough to reach the output limit, many definitions, a source cut short.
// Source n of a seed is the same on every machine.
#pragma once
#include <string>
#include <vector>
#include "compiler/vocabulary.hpp"
#include "script_generator.hpp"

namespace differential {

class SourceGenerator {
public:
    static std::string make(uint64_t seed, uint64_t number)
    {
        SourceGenerator g(seed * 0x9E3779B97F4A7C15ull + number);
        return g.source();
    }

private:
    explicit SourceGenerator(uint64_t seed) : r_(seed) { tidy_ = r_.below(5) < 2; }

    // A slip that makes an error: never in a tidy source, which compiles
    // unless a macro key comes twice.
    bool slip(unsigned one_in) { return !tidy_ && r_.one_in(one_in); }

    // The key names by kind, from the vocabulary's own list.
    static const std::vector<std::string>& names()
    {
        static const std::vector<std::string> all = [] {
            std::vector<std::string> v;
            for (const auto& k : keyquill::compiler::detail::expression_keys) v.push_back(k.name);
            return v;
        }();
        return all;
    }

    std::string source()
    {
        std::string s;
        // The shift: the rest falls on another place of each block.
        if (!r_.one_in(4)) s += comment(r_.below(256), false);
        // The {BREAK} setting, now and then wrong or missing.
        if (!slip(25)) s += key(slip(20) ? any_name() : "BREAK");
        s += separator();
        if (!slip(25)) s += key(slip(20) ? any_name() : r_.pick({"ON", "OFF"}));
        // The toggle, or a key in its place.
        if (r_.one_in(2)) {
            s += separator() + key("MACROTOGGLE") + separator();
            if (!slip(15)) s += key(slip(4) ? any_name() : definable_name());
        } else if (slip(8)) {
            s += separator() + key(any_name());
        }
        unsigned definitions = r_.below(8) + tidy_;
        if (r_.one_in(10)) definitions = r_.below(40);
        if (r_.one_in(200)) definitions = 130 + r_.below(30);
        const bool long_body = r_.one_in(150);
        for (unsigned d = 0; d < definitions; ++d) s += definition(long_body && d == definitions / 2);
        s += comment(r_.below(40), true);
        // A source cut short: the end of the file anywhere.
        if (slip(10) && !s.empty()) s.resize(r_.below(unsigned(s.size())));
        return s;
    }

    std::string definition(bool long_body)
    {
        std::string s = separator();
        if (!slip(30)) s += key("KEY");
        s += separator();
        if (!slip(30)) s += key(slip(6) ? any_name() : definable_name());
        s += comment(r_.below(30), slip(5));
        if (!slip(30)) s += key("START");
        s += body(long_body);
        if (!slip(25)) s += key("STOP");
        return s + comment(r_.below(20), slip(6));
    }

    // Comment text between keys; with braces it may hold any key, {KEY} too.
    std::string comment(unsigned length, bool with_keys)
    {
        std::string s;
        while (s.size() < length) {
            if (with_keys && r_.one_in(8)) s += key(any_name());
            else s += text_byte();
        }
        return s;
    }

    std::string body(bool long_body)
    {
        unsigned length = slip(15) ? 0 : 1 + r_.below(r_.one_in(10) ? 600 : 40);
        if (long_body) length = 65534 / 2 - 12 + r_.below(30);
        std::string s;
        unsigned keystrokes = 0;
        while (keystrokes < length) {
            const unsigned what = r_.below(long_body ? 400 : 20);
            if (what == 0 && !tidy_) s += key(any_name());
            else if (what < 3) s += key(character_name());
            else if (what == 3) s += "{{}";
            else s += long_body ? plain_byte() : text_byte();
            ++keystrokes;
        }
        return s;
    }

    // What lies between a directive and its value: an "=", blanks, line breaks, text.
    std::string separator()
    {
        switch (r_.below(6)) {
        case 0: return "";
        case 1: return "=";
        case 2: return "\r\n";
        case 3: return " = ";
        case 4: return "\t";
        default: return comment(r_.below(12), false);
        }
    }

    // A byte of text: mostly printable, then TABs, line breaks and the
    // bytes the reader drops, never "{" (which opens a key).
    char text_byte()
    {
        const unsigned what = r_.below(40);
        if (what < 24) return char(r_.pick({'a', 'b', 'Z', ' ', '1', '}', '=', '$', '_', '~', '\x1C'}) + 0);
        if (what < 27) return '\t';
        if (what < 30) return r_.pick({'\r', '\n'});
        if (what < 33) return char(r_.pick({0x00, 0x01, 0x1A, 0x1B, 0x7F, 0xFF}));
        if (what < 36) return char(0x80 + r_.below(0x7F));
        const char c = char(0x1C + r_.below(0x7E - 0x1C + 1));
        return c == '{' ? '[' : c;
    }

    // A byte that gives exactly one keystroke (no TAB, nothing dropped): a
    // long body's length decides whether it passes the output limit.
    char plain_byte()
    {
        const char c = text_byte();
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x1C || u == 0x7F || u == 0xFF ? 'x' : c;
    }

    // An expression key spelled as a source may: any case, anything the
    // key-name mode drops between its characters, now and then unclosed.
    std::string key(const std::string& name)
    {
        std::string s = "{";
        for (char c : name) {
            if (r_.one_in(12)) s += inside_name();
            s += (c >= 'A' && c <= 'Z' && r_.one_in(3)) ? char(c + 0x20) : c;
        }
        if (r_.one_in(12)) s += inside_name();
        if (!slip(40)) s += '}';
        return s;
    }

    std::string inside_name()
    {
        switch (r_.below(8)) {
        case 0: return " ";
        case 1: return "_";
        case 2: return "\t";
        case 3: return "\r\n";
        case 4: return std::string(1 + r_.below(3), ' ');
        case 5: return std::string(1, char(r_.pick({0x01, 0x7F, 0xFF, 0x80, 0xE9, 0x1C})));
        case 6: return std::string(1, r_.pick({'!', '#', '$', '<', '^', '|', '~', '`'}));
        default: return "\n";
        }
    }

    std::string definable_name()
    {
        for (;;) {
            const std::string& n = names()[r_.below(unsigned(names().size()))];
            if (n.rfind("NUMERIC", 0) != 0 && n != "{" && n != "ALT127" && n != "ALT255") return n;
        }
    }

    std::string character_name()
    {
        for (;;) {
            const std::string& n = names()[r_.below(unsigned(names().size()))];
            if (n != "KEY" && n != "START" && n != "STOP" && n != "MACROTOGGLE" && n != "BREAK" && n != "ON" &&
                n != "OFF")
                return n;
        }
    }

    // Any name, or one that is none: unknown, empty, prefixes alone, 15 to
    // 17 characters, with a brace inside.
    std::string any_name()
    {
        switch (r_.below(12)) {
        case 0: return r_.pick({"XYZ", "", "CTRL", "ALT", "SHIFT", "NUMERIC", "CTRL-A", "F11", "{{", "START{STOP"});
        case 1: {
            std::string n;
            const unsigned length = 15 + r_.below(3);
            while (n.size() < length) n += char(r_.pick({'A', 'Q', '1', '-', '{', 'Z', '*', '='}));
            return n;
        }
        case 2: return r_.pick({"CTRLPRINTSCREEN", "CTRLCURSORRIGHT", "CTRLCURSORLEFT"});
        default: return names()[r_.below(unsigned(names().size()))];
        }
    }

    Random r_;
    bool tidy_;
};

}  // namespace differential
