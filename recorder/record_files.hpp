// The files RECORD names and how it writes them: the source's default
// extension, the temporary copy's name (its last character the one that
// steps through 0 to 9 while a file has the name), the block it copies and
// writes by, the longest name a line can give, and the attributes it reads.
#pragma once
#include <cstdint>
#include "compiler/driver_command_tail.hpp"

namespace keyquill::recorder {

inline constexpr char source_extension[] = ".SRC";
inline constexpr char temporary_file[] = "RECORD.$$$";
inline constexpr char first_numbered_copy = '0', last_numbered_copy = '9';
inline constexpr uint16_t io_block = 256;
inline constexpr uint8_t longest_typed_name = 127;
inline constexpr uint8_t file_name_room = compiler::name_room;
// A source's directory, then the temporary file's name.
inline constexpr uint8_t temporary_name_room = file_name_room + sizeof temporary_file;
// DOS's attribute bits: a directory is no program; a replaced source keeps
// its attributes, marked as changed since its backup.
inline constexpr uint16_t directory_attribute = 0x10;
inline constexpr uint16_t archive_attribute = 0x20;

}  // namespace keyquill::recorder
