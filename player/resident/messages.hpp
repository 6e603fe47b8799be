// The player message table's numbers, the message reporter and the two
// mappings from DOS error codes to messages.
#pragma once
#include <cstdint>

namespace message {
inline constexpr uint8_t access_denied = 0;
inline constexpr uint8_t data_file_invalid = 1;
inline constexpr uint8_t data_file_too_big = 2;
inline constexpr uint8_t bad_parameters = 3;
inline constexpr uint8_t disk_error = 4;
inline constexpr uint8_t file_not_found = 5;
inline constexpr uint8_t invalid_dos_version = 6;
inline constexpr uint8_t path_not_found = 7;
inline constexpr uint8_t too_many_files = 8;
inline constexpr uint8_t memory_error = 9;
inline constexpr uint8_t internal_error = 10;
inline constexpr uint8_t insufficient_memory = 11;
inline constexpr uint8_t already_installed = 12;
inline constexpr uint8_t count = 13;
// Messages followed by a file name in quotes.
inline constexpr uint16_t names_a_file =
    1u << access_denied | 1u << file_not_found | 1u << path_not_found | 1u << too_many_files;
}  // namespace message

// Sets bit 7 of the exit-code byte, prints the message (and the name for
// the messages that name a file) and a blank line; always returns.
void report(uint8_t number, const char* name = nullptr);
void file_error(uint16_t dos_code, const char* name);
void memory_error(uint16_t dos_code);
