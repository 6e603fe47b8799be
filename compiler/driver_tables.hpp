// The driver's limits and small tables: the prompts' room, the default
// extensions, the key that answers the overwrite warning, and which report
// each DOS error code of a file operation gives. COMPILER.COM's assembly
// reads them as generated from here (compiler/com/table_tool.cpp).
#pragma once
#include <cstdint>
#include "compiler/diagnostics.hpp"

namespace keyquill::compiler {

// The source prompt's limit; the data-file prompt's depends on the source text.
inline constexpr uint8_t source_prompt_room = 61;
inline constexpr uint8_t tail_room = 124;
inline constexpr uint8_t enter_key = 0x0D;

inline constexpr char source_extension[] = ".SRC";
inline constexpr char data_extension[] = ".KEY";

// The file-error table: DOS codes 2 to 5 have their own reports, every other
// code is error_diskette.
inline constexpr uint8_t first_reported_dos_code = 2;
inline constexpr uint8_t file_error_reports[] = {error_source_not_found, error_path_not_found,
                                                 error_too_many_files, error_access_denied};

}  // namespace keyquill::compiler
