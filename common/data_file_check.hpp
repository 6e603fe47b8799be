// The invariants every data file the compiler leaves on disk meets; tests,
// fuzzers and tools check files with this one routine.
#pragma once
#include <cstddef>
#include <cstdint>
#include "common/data_file.hpp"

namespace keyquill::data_file {

enum class Fault : uint8_t {
    none,
    size,                 // 1: odd, 9 to 65,533 bytes
    options,              // 2: options byte 00h or 01h
    toggle,               // 3: FFFFh or macro definable
    macro_key,            // 4: macro definable
    duplicate_macro_key,  // 4: no two alike, none equal to the toggle key
    empty_macro,          // 5: at least one key word before the terminator
    unterminated_macro,   // 5: the region ends inside a declaration
    directive_code,       // 6: no word with a scan byte of F9h or more
    stamp,                // 7: the source file's date and time
};

struct Check {
    Fault fault;
    uint32_t offset;       // where the fault was found
    uint16_t macro_count;  // declarations read (all of them when fault is none)
};

// Invariants 1 to 6, over the file's bytes.
Check check_data_file(const uint8_t* bytes, size_t size);

// Invariant 7: the data file carries its source file's time and date words.
constexpr Fault check_stamp(uint16_t source_time, uint16_t source_date,
                            uint16_t data_time, uint16_t data_date)
{
    return source_time == data_time && source_date == data_date ? Fault::none : Fault::stamp;
}

const char* fault_name(Fault fault);

}  // namespace keyquill::data_file
