// Recorded macros to source text: each as {KEY}{name}, a comment, {START},
// the body, {STOP}, readable and compiling back to the recorded key words.
// Freestanding: the model of RECORD.COM's writer (recorder/kept/writer.S).
#pragma once
#include <cstdint>
#include "common/key_word.hpp"

namespace keyquill::recorder {

// Where the text goes, a piece at a time.
using PutText = void (*)(const char* text, uint16_t length);

// A body line is broken before a piece that would carry it past this
// column, and after every {ENTER} (a line break in a body stores nothing).
inline constexpr uint8_t body_line_width = 72;

inline constexpr char break_setting[] = "{BREAK}={ON}\r\n";
inline constexpr char appended_comment[] = "\r\nMacros recorded by RECORD:\r\n";

// A macro's frame: {KEY}, its key's name in braces, the comment, {START};
// the body; {STOP}. Lines end in CR LF, and so does the body after {ENTER}.
inline constexpr char macro_head[] = "{KEY}";
inline constexpr char macro_comment[] = " recorded keys\r\n{START}\r\n";
inline constexpr char macro_end[] = "{STOP}\r\n";
inline constexpr char line_end[] = "\r\n";
inline constexpr KeyWord enter_key = 0x1C0D;

// What the summary says about one macro that was written.
struct MacroNote {
    KeyWord key;
    uint16_t other_layout;  // keys written as characters whose scan code the compile changes
    uint16_t left_out;      // keys with neither a name nor a character
    bool replaced;          // an earlier recording of the same key was dropped
    bool defined_before;    // the existing source defines the key already
    bool dropped;           // not written: its key has no name, or no key of its body a source form
};
using NoteMacro = void (*)(const MacroNote& note);

// The recorded macros, as the hook leaves them one after another in its
// buffer: a macro key word, its key words, a 0 word.
struct Recording {
    const KeyWord* words;
    uint16_t count;
};

// Keys the existing source defines already ({KEY} and {MACROTOGGLE} keys).
struct KeyList {
    const KeyWord* keys;
    uint16_t count;
};

// Writes every macro but one whose key a later macro records again (and
// those the note calls dropped); returns how many were written.
uint16_t write_macros(Recording recording, KeyList defined, PutText put, NoteMacro note);

}  // namespace keyquill::recorder
