// Reading the two file names from a DOS command tail (or from the tail the
// data-file prompt forms). Blanks alone separate words; the first character
// is the separator after the program's name.
#pragma once
#include <cstdint>

namespace keyquill::compiler {

enum class TailReading : uint8_t {
    source_prompt,  // no source text: ask for it
    data_prompt,    // a source text but no data text: ask for the data name
    names,          // both texts found
};

struct NameTexts {
    const char* source;
    uint8_t source_length;
    const char* data;  // without the blanks at its start and end
    uint8_t data_length;
};

// `tail` holds `length` characters (without the closing CR).
TailReading read_command_tail(const char* tail, uint8_t length, NameTexts& texts);

// Longest name with an extension added, and its terminator.
inline constexpr uint8_t name_room = 127 + 4 + 1;

// The text as a NUL-terminated name, with `extension` (".SRC") added when
// the text holds no "." at all.
void form_file_name(char* name, const char* text, uint8_t length, const char* extension);

// Characters of the source text before its first "."; all when there is none.
uint8_t default_data_name_length(const char* source, uint8_t length);

// Names that DOS takes for the same file (letters in either case).
bool same_file_name(const char* a, const char* b);

}  // namespace keyquill::compiler
