// The player's ways out: the unload sequence (also its Ctrl-C handler), its
// release step alone, the plain end with the player's exit code, and
// staying resident with it (the kept part; the data block stays allocated).
#pragma once
#include <cstdint>

// DOS free memory block (49h): 0, or the error code.
uint16_t release_block(uint16_t segment);

extern "C" {
// Entered from assembly too, so kept when the player is compiled whole.
// It never returns but is not marked so: a call to it that ends a function
// then becomes a jump (GCC keeps calls to noreturn functions).
[[gnu::externally_visible]] void unload_sequence();
[[noreturn]] void release_and_end();
[[noreturn]] void plain_end();
[[noreturn]] void stay_resident();
}
