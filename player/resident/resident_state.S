// The player's stack area and, right above it, the resident state: zero in
// the image, so a fresh copy starts with macros on and nothing playing.
#include "player/resident/resident_layout.h"

#define STACK_BYTES 100

    .section .player.stack, "aw"
    .globl stack_top
    .space STACK_BYTES
stack_top:

    .section .player.resident_state, "aw"
    .globl resident_state
resident_state:
    .space RS_SIZE
