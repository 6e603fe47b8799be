// The player's first bytes, and running its program: the 4B00h request
// and what follows when the program has ended.
#include "player/resident/resident_layout.h"
#include "dos/requests.inc"
#include "dos/own_stack.inc"

    .code16
    .arch i8086
    // At 100h: the start-up entry lies at the end of the image.
    .section .player.jump, "ax"
    jmp _start

    // Runs the program the resident state names with its execute block
    // (the block opens the state). DOS before 3.0 gives back no stack, so
    // the stack is set afresh afterwards; nothing on it is needed again.
    .section .text.run_program, "ax"
    .globl run_program
    .globl after_execute
run_program:                    // in: DS = ES = SS = the player's segment, SP at the stack's top; out: does not return
    movw $STATE(EXECUTE_BLOCK), %bx
    movw STATE(PROGRAM_NAME), %dx
    orb $UNLOAD_IN_PROGRAM, STATE(UNLOAD_FLAGS)
    dos_execute
after_execute:                  // in: CF the load failed, AX DOS's error code; nothing else is known; out: does not return
    own_stack stack_top, %bx
    movw %bx, %ds
    movw %bx, %es
    cld
    pushfw
    andb $~UNLOAD_IN_PROGRAM, STATE(UNLOAD_FLAGS)
    popfw
    jnc unload_sequence         // the program ran
    // A load the critical-error wrapper aborted ends without a message.
    testb $UNLOAD_LOAD_ABORTED, STATE(UNLOAD_FLAGS)
    jnz unload_sequence
    movw STATE(PROGRAM_NAME), %si
    call file_error
    jmp unload_sequence
