// RECORD's command tail: SOURCE [/E] [/L:NAME] [program [arguments]].
// Blanks alone separate words; switches stand before the program's name
// (after it every word is the program's), apart or written together
// (/E/L:F1). Freestanding.
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::recorder {

inline constexpr KeyWord default_learn_key = 0x8300;  // Alt-=

enum class TailVerdict : uint8_t {
    run,            // a source name, perhaps a program
    usage,          // nothing at all: print the usage
    bad_switch,     // a switch other than /E or /L:
    bad_learn_key,  // /L: names no macro definable key
    repeated_learn_key,  // /L: given twice
    no_source,      // switches but no source name
};

struct RecordTail {
    TailVerdict verdict;
    bool extended;       // /E
    KeyWord learn_key;
    const char* source;  // the source name's text
    uint8_t source_length;
    const char* program;  // empty: the command shell
    uint8_t program_length;
    const char* arguments;  // the program's tail, from the blank after its name
    uint8_t arguments_length;
};

// `tail` holds `length` characters (without the closing CR).
RecordTail read_record_tail(const char* tail, uint8_t length);

}  // namespace keyquill::recorder
