// The player's ways out: the unload sequence (also its Ctrl-C handler), its
// release step alone, and the plain end with the player's exit code.
#pragma once

extern "C" {
[[noreturn]] void unload_sequence();
[[noreturn]] void release_and_end();
[[noreturn]] void plain_end();
}
