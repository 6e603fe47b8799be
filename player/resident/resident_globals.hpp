// The symbols the resident code and start-up share on DOS: the resident
// state record and the handlers' entry points. The layout symbols of the
// linker script (filter_stretch_start, filter_stretch_length,
// shrink_paragraphs) are named in inline assembly as 16-bit immediates.
#pragma once
#include <cstdint>
#include "player/resident/resident_state.hpp"

extern "C" {
extern ResidentState resident_state;
void keyboard_filter();         // INT 16h entry
void break_handler();           // INT 1Bh, installed while a macro plays
void unload_entry();            // INT 23h
void critical_error_wrapper();  // INT 24h
}

// The paragraphs start-up shrinks the player's block to (the kept part
// fits in them) as an immediate operand, loaded where it is used rather
// than held in a register or on the stack in between.
inline uint16_t kept_paragraph_count()
{
    uint16_t n;
    asm volatile("movw $shrink_paragraphs, %0" : "=r"(n));
    return n;
}
