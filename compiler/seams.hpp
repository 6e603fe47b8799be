// The compiler core's only contact with the outside: the driver binds these
// to the platform services (DOS) and tests bind them to in-memory files.
#pragma once
#include <cstdint>

namespace keyquill::compiler {

// A transfer that the system refused (a read or write error).
inline constexpr uint16_t transfer_failed = 0xFFFF;

struct Seams {
    // Reads up to `count` bytes of the source file: the count read, 0 at its
    // end, or transfer_failed.
    uint16_t (*read_source)(uint8_t* buffer, uint16_t count);
    // Writes `count` bytes to the data file: the count written (fewer when
    // the disk is full) or transfer_failed.
    uint16_t (*write_data)(const uint8_t* buffer, uint16_t count);
    void (*print_string)(const char* text);  // up to its "$"
    void (*print_char)(char c);
};

}  // namespace keyquill::compiler
