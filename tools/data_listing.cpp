#include "tools/data_listing.hpp"
#include <algorithm>
#include <cstdio>
#include "common/data_file.hpp"
#include "tools/decompiler.hpp"
#include "tools/key_names.hpp"

namespace keyquill::tools {

namespace {

std::string shown(const std::string& piece)
{
    uint8_t c = uint8_t(piece[0]);
    if (piece.size() > 1 || (c >= 0x20 && c <= 0x7E)) return piece;
    char text[8];
    std::snprintf(text, sizeof text, "<%02Xh>", c);
    return text;
}

std::string padded(std::string text, size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

}  // namespace

std::string listing_text(const DataFileView& view)
{
    std::string text = "Break:       ";
    text += view.break_off ? "off (Ctrl-Break does not stop a macro)\n" : "on (Ctrl-Break stops a playing macro)\n";
    text += "Toggle key:  " +
            (view.toggle == data_file::no_toggle ? std::string("none") : key_name_text(view.toggle)) + "\n";
    text += "Macros:      " + std::to_string(view.macros.size()) + "\n";
    if (view.macros.empty()) return text;

    size_t key_width = 3;
    for (const MacroView& macro : view.macros) key_width = std::max(key_width, key_name_text(macro.key).size());
    text += "\n" + padded("Key", key_width) + "  Words  Body\n";
    for (const MacroView& macro : view.macros) {
        char words[16];
        std::snprintf(words, sizeof words, "%5zu", macro.words.size());
        text += padded(key_name_text(macro.key), key_width) + "  " + words + "  ";
        for (const std::string& piece : body_pieces(macro)) text += shown(piece);
        text += "\n";
    }
    return text;
}

}  // namespace keyquill::tools
