// Expression key names taken in runs: the name characters stored straight
// from the read buffer, as key-name mode and the scanner would take them one
// by one.
//
// The host compiler takes runs; without them the scanner takes every
// character on its own, with the same result.
#pragma once
#include <cstdint>

namespace keyquill::compiler {

struct Compilation;

// Appends name characters to `text` (holding `length`); the new length. It
// stops at a "}", at the block's last character, at 15 characters (the
// scanner itself takes the one that decides "Expression not closed:"), and
// never starts inside a TAB's blanks. What stops it is left to the scanner.
uint8_t take_name_run(Compilation& c, char* text, uint8_t length);

}  // namespace keyquill::compiler
