// What the host tools that write an 8086 program's tables share: bytes as
// `.byte` lines, a table in a section of its own (so the map shows its
// size), "$"-terminated texts with no second copy of one that ends another,
// constants, and the run that saves a layout and a tables file. Host code
// only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace keyquill::assembly_tables {

inline std::string bytes(const uint8_t* data, size_t count)
{
    std::string out;
    for (size_t at = 0; at < count; at += 16) {
        out += "    .byte ";
        for (size_t i = at; i < count && i < at + 16; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%s0x%02x", i > at ? ", " : "", unsigned(data[i]));
            out += hex;
        }
        out += "\n";
    }
    return out;
}

inline std::string bytes(const std::vector<uint8_t>& data) { return bytes(data.data(), data.size()); }

// A table in a section of its own; `section` names its kind, the table's
// name follows it.
inline std::string table(const char* name, const std::string& body, const char* section = ".rodata.")
{
    return std::string("\n    .section ") + section + name + ", \"a\"\n    .globl " + name + "\n" + name + ":\n" + body;
}

// A "$"-terminated text without its "$".
inline std::string dollar(const char* text) { return std::string(text, std::strchr(text, '$')); }

// Texts, each "$"-terminated; one that is the end of another is no copy
// but a label inside that one.
inline std::string dollar_texts(const std::vector<std::pair<const char*, const char*>>& texts,
                                const char* section = ".rodata.")
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string t = dollar(texts[i].second);
        size_t host = texts.size();
        for (size_t j = 0; j < texts.size() && host == texts.size(); ++j) {
            const std::string u = dollar(texts[j].second);
            if (j != i && u.size() > t.size() && u.compare(u.size() - t.size(), t.size(), t) == 0) host = j;
        }
        if (host == texts.size()) {
            std::vector<uint8_t> b(t.begin(), t.end());
            b.push_back('$');
            out += table(texts[i].first, bytes(b), section);
        } else {
            out += std::string("\n    .globl ") + texts[i].first + "\n    .set " + texts[i].first + ", " +
                   texts[host].first + " + " + std::to_string(dollar(texts[host].second).size() - t.size()) + "\n";
        }
    }
    return out;
}

// A constant the assembly builds with, as `.equ NAME, value`.
inline void equ(std::string& out, const char* name, unsigned value)
{
    char line[96];
    std::snprintf(line, sizeof line, "    .equ %s, 0x%x\n", name, value);
    out += line;
}

inline void save(const char* tool, const char* path, const std::string& text)
{
    std::FILE* f = std::fopen(path, "w");
    if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path);
        std::exit(1);
    }
}

// A tool's whole run: `tool LAYOUT.inc TABLES.S`, each file opened by the
// note `made` (what it is made from) and saved; the exit status.
inline int write_table_files(int argc, char** argv, const char* tool, const std::string& made,
                             const std::string& layout, const std::string& tables)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LAYOUT.inc TABLES.S\n", tool);
        return 1;
    }
    save(tool, argv[1], made + layout);
    save(tool, argv[2], made + tables);
    return 0;
}

}  // namespace keyquill::assembly_tables
