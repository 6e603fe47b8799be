// RECORD's closing words once the program has ended: how many macros went
// into which source, or that none was recorded, and a note on each macro
// with something to look at (written as characters of another layout, keys
// left out, a later recording kept, a key the source defines already, not
// written), and whether the recording filled its room. Freestanding.
#pragma once
#include <cstdint>
#include "recorder/source_writer.hpp"

namespace keyquill::recorder {

// The console: "$"-terminated texts (record_texts.hpp) and characters.
struct Console {
    void (*text)(const char* dollar_text);
    void (*character)(char c);
};

// Decimal with a comma before the last three digits.
void print_number(const Console& console, uint16_t n);

// {NAME} of a key that has one.
void print_key(const Console& console, KeyWord key);

// How many macros the writer would write.
uint16_t macros_to_write(Recording recording);

// Nothing to write: a note on each macro, then "No macro recorded.", and
// when the buffer `filled`, that its room filled.
void print_nothing_recorded(const Console& console, Recording recording, bool filled);

// The source was written: the count, the name in quotes, the notes, and
// when the buffer `filled`, that its room filled.
void print_summary(const Console& console, Recording recording, KeyList defined, const char* source_name, bool filled);

}  // namespace keyquill::recorder
