#include "tools/decompiler.hpp"
#include "common/data_file.hpp"
#include "tools/key_names.hpp"

namespace keyquill::tools {

namespace {

const char line_end[] = "\r\n";

}  // namespace

std::vector<std::string> body_pieces(const MacroView& macro)
{
    std::vector<std::string> pieces;
    for (KeyWord word : macro.words) pieces.push_back(keystroke_text(word));
    return pieces;
}

std::string source_text(const DataFileView& view)
{
    std::string text = view.break_off ? "{BREAK}={OFF}" : "{BREAK}={ON}";
    text += line_end;
    if (view.toggle != data_file::no_toggle) text += "{MACROTOGGLE}=" + key_name_text(view.toggle) + line_end;
    for (const MacroView& macro : view.macros) {
        text += "{KEY}" + key_name_text(macro.key) + line_end;
        std::string line = "{START}";
        for (const std::string& piece : body_pieces(macro)) {
            if (line.size() + piece.size() > body_line_width && !line.empty()) {
                text += line + line_end;
                line.clear();
            }
            line += piece;
        }
        text += line + "{STOP}" + line_end;
    }
    return text;
}

}  // namespace keyquill::tools
