// Unload sequence: take the filter out of the keyboard vector, put back a
// break handler left in place by a playing macro, release the data block
// once, end. Safe to run twice for one load: after Ctrl-C ended the
// player's program it runs again when the player resumes after 4B00h.
// Also the other ways out: the release step alone, and staying resident.
#include "player/resident/resident_layout.h"
#include "dos/requests.inc"
#include "dos/pc.inc"
#include "dos/vectors.inc"
#include "dos/own_stack.inc"

// Room left above the INT 23h stack for what DOS keeps on the player's own
// stack while it runs the player's program (its INT 21h frame and registers).
#define DOS_FRAME_ROOM 40

    .code16
    .arch i8086
    .section .text.unload_entry, "ax"
    // INT 23h (Ctrl-C) and every other way out once the hooks are in place.
    // It runs below what DOS keeps of the player's 4B00h request, since the
    // player goes on after that request when Ctrl-C ended its program.
    .globl unload_entry
unload_entry:                   // in: any registers; out: does not return; stack: DOS's frame on any stack, dropped
    own_stack stack_top-DOS_FRAME_ROOM
    movw %ax, %ds
    movw %ax, %es
    cld
    // on into unload_sequence, which the linker script places right here
    .globl unload_entry_end
unload_entry_end:               // in: DS = ES = SS = the player's segment, DF clear; out: does not return

    .section .text.unload_sequence, "ax"
    .globl unload_sequence
unload_sequence:                // in: DS = ES = SS = the player's segment, DF clear; out: does not return
    testb $UNLOAD_KEYBOARD_BACK, STATE(UNLOAD_FLAGS)
    jnz keyboard_step_done
    movw $KEYBOARD_VECTOR, %di
    movw $keyboard_filter, %dx
    movw $STATE(PREVIOUS_KEYBOARD), %si
    call put_back_if_ours
    jne keyboard_step_done
    orb $UNLOAD_KEYBOARD_BACK, STATE(UNLOAD_FLAGS)
keyboard_step_done:             // in: interrupts on; UNLOAD_KEYBOARD_BACK tells whether 16h is back
    movw $BREAK_VECTOR, %di
    movw $break_handler, %dx
    movw $STATE(PREVIOUS_BREAK), %si
    call put_back_if_ours
    testb $UNLOAD_KEYBOARD_BACK, STATE(UNLOAD_FLAGS)
    jnz release_and_end
    // still not back: another program hooked INT 16h above the filter. In
    // the player's program (Ctrl-C) that program alone ends; the player
    // decides again when it resumes.
    testb $UNLOAD_IN_PROGRAM, STATE(UNLOAD_FLAGS)
    jnz plain_end
    // The chain above may still pass requests down to the filter: it turns
    // into a pure pass-through and the kept part stays resident; only the
    // data block and the environment go back.
    orb $FLAG_DETACHED, STATE(STATE_FLAGS)
    call release_data_block
    call release_environment
    jmp stay_resident

    // The release step and the plain end.
    .globl release_and_end
release_and_end:                // in: DS = ES = the player's segment, DF clear; out: does not return
    call release_data_block
    jnc plain_end
    call memory_error
    jmp plain_end

    // DI: the vector's place in the table; DX: the player's handler for it;
    // SI: the cell with the handler to put back. With interrupts off from
    // the test to the write: ZF set when the vector was the player's and
    // now holds the one from SI. ES = 0 for the table, then the player's
    // segment again; AX SI DI change.
put_back_if_ours:               // in: DI DX SI as above, DS = the player's segment, DF clear; out: ZF as above, interrupts on; uses: AX SI DI
    xorw %ax, %ax
    movw %ax, %es
    cli
    vector_test_ours 0, %dx, %ax, %es:, (%di), put_back_done
    jne put_back_done
    vector_move                 // the moves keep ZF
put_back_done:                  // in: ZF the vector was put back, interrupts off; stack: the return address
    sti
    pushw %ds
    popw %es
    ret

    // Gives the data block back, once (the segment cell is 0 from then on):
    // CF set and AX DOS's error code when DOS refused; CF clear also when
    // the player holds no block.
release_data_block:             // in: DS = ES = the player's segment; out: CF as above, AX DOS's error code; uses: AX
    xorw %ax, %ax
    xchgw %ax, STATE(DATA_SEGMENT)
    testw %ax, %ax
    jz release_done
    // on into release_block
    .globl release_block
release_block:                  // in: AX the block's segment, DS = the player's segment; out: CF the release failed, AX DOS's error code, ES the player's segment; uses: AX
    movw %ax, %es
    dos_release
    pushw %ds
    popw %es
release_done:                   // in: CF the release failed, AX DOS's error code; stack: the return address
    ret

    .globl release_environment
release_environment:            // in: DS = ES = the player's segment; out: as release_block, for the environment block; uses: AX
    movw PSP_ENVIRONMENT, %ax
    jmp release_block

    // DOS keeps a resident program's files open: standard output redirected
    // to a file would never be finished. Handles 4 down to 0 are closed (a
    // console handle closed here only drops the player's share of it).
    // Keeps the kept part with the exit code. Does not return.
    .globl stay_resident
stay_resident:                  // in: DS the player's segment; out: does not return
    movw $4, %bx
close_handle:                   // in: BX the next handle down, DS the player's segment
    dos_close
    decw %bx
    jns close_handle
    movw STATE(EXIT_CODE), %ax  // ORDER: the options byte follows the exit-code byte
    orb %ah, %al
    dos_keep $shrink_paragraphs
