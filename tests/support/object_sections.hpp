// Whether a section of a relocatable ELF object holds code: its
// SHF_EXECINSTR flag, as the assembler set it from "ax" or the compiler
// from .text. A name alone would not tell a new code section from data.
#pragma once
#include <string>

namespace object_sections {

enum class Kind { code, data, missing };

// `missing`: the object cannot be read or has no section of that name.
Kind kind(const std::string& object, const std::string& section);

}  // namespace object_sections
