// The driver's console texts, the rest of the compiler's message catalogue.
// All "$"-terminated; a lone LF stands for some empty lines, as listed.
#pragma once

namespace keyquill::compiler {

extern const char text_banner[];
extern const char text_source_prompt[];
extern const char text_data_prompt_start[];
extern const char text_data_prompt_end[];
extern const char text_overwrite_warning[];
extern const char text_compiling[];
extern const char text_lines_read[];
extern const char text_macros_defined[];
extern const char text_errors_occurred[];
extern const char text_prompt_echo[];     // after the source prompt's line
extern const char text_data_prompt_echo[];  // after the data-file prompt's line

}  // namespace keyquill::compiler
