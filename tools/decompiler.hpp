// The way back from a data file to a source file that compiles to the very
// same bytes: the {BREAK} setting, the {MACROTOGGLE} setting when the file
// has a toggle key, then every macro as {KEY}{name}, {START}, body, {STOP}.
#pragma once
#include <string>
#include <vector>
#include "tools/data_file_view.hpp"

namespace keyquill::tools {

// Lines end with CR LF; a long body is spread over lines of at most
// `body_line_width` columns where it can be (line breaks store nothing).
inline constexpr size_t body_line_width = 72;

std::string source_text(const DataFileView& view);

// The source text of each keystroke in turn, as a body holds them.
std::vector<std::string> body_pieces(const MacroView& macro);

}  // namespace keyquill::tools
