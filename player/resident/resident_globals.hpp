// The symbols the resident code and start-up share on DOS: the resident
// state record, the handlers' entry points and the layout symbols that the
// linker script defines.
#pragma once
#include <cstdint>
#include "player/resident/resident_state.hpp"

extern "C" {
extern ResidentState resident_state;
void keyboard_filter();         // INT 16h entry
void break_handler();           // INT 1Bh, installed while a macro plays
void unload_entry();            // INT 23h
void critical_error_wrapper();  // INT 24h
extern const uint8_t filter_stretch_start[];
extern const uint8_t filter_stretch_length[];  // absolute symbols: their addresses are the values
extern const uint8_t kept_paragraphs[];
}

// The kept part's size in paragraphs as an immediate operand, loaded where
// it is used rather than held in a register or on the stack in between.
inline uint16_t kept_paragraph_count()
{
    uint16_t n;
    asm volatile("movw $kept_paragraphs, %0" : "=r"(n));
    return n;
}
