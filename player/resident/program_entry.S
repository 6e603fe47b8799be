// The player's first bytes and its 4B00h request.
#include "player/resident/resident_layout.h"

    .code16
    // At 100h: the start-up entry lies at the end of the image.
    .section .player.jump, "ax"
    jmp _start

    // Runs the program the resident state names with its execute block
    // (the block opens the state). DOS before 3.0 gives back no stack, so
    // the stack is set afresh afterwards; nothing of the caller's frames is
    // needed again. That is why 4B00h is written here and is no request of
    // dos/requests.hpp.
    .section .text.run_program, "ax"
    .globl run_program
    .globl after_execute
run_program:
    movw $resident_state+RS_EXECUTE_BLOCK, %bx
    movw resident_state+RS_PROGRAM_NAME, %dx
    orb $UNLOAD_IN_PROGRAM, resident_state+RS_UNLOAD_FLAGS
    movw $stack_top, %sp        // ESP's upper half is already 0
    movw $0x4B00, %ax
    int $0x21
after_execute:
    cli
    movw %cs, %bx
    movw %bx, %ss
    movl $stack_top-4, %esp     // as if called from the stack's top
    movw %bx, %ds
    movw %bx, %es
    sti
    cld
    jc 1f
    xorw %ax, %ax
1:  andb $~UNLOAD_IN_PROGRAM, resident_state+RS_UNLOAD_FLAGS
    // on into after_program, which the linker script places right here;
    // its 16-bit argument in AX: the upper half is no part of it
    .globl run_program_end
run_program_end:
