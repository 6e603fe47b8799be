// The DOS-facing entries of the unload sequence and the critical-error
// wrapper. Both lie in the kept part, outside the filter code stretch.
#include "player/resident/resident_layout.h"

// Room left above the INT 23h stack for what DOS keeps on the player's own
// stack while it runs the player's program (its INT 21h frame and registers).
#define DOS_FRAME_ROOM 40

    .code16
    .section .text.unload_entry, "ax"
    // INT 23h (Ctrl-C) and every other way out once the hooks are in place.
    // It runs below what DOS keeps of the player's 4B00h request, since the
    // player goes on after that request when Ctrl-C ended its program.
    .globl unload_entry
unload_entry:
    cli
    movw %cs, %ax
    movw %ax, %ss
    movl $stack_top-DOS_FRAME_ROOM-4, %esp  // as if called from there
    movw %ax, %ds
    movw %ax, %es
    sti
    cld
    // on into unload_sequence, which the linker script places right here
    .globl unload_entry_end
unload_entry_end:

    .section .text.critical_error_wrapper, "ax"
    // INT 24h: the previous handler decides. Its terminate answer for the
    // player's own 4B00h request becomes an abort of that load; inside the
    // handler DOS allows no memory or exit service, so the load request
    // comes back failed and the player unloads from there.
    .globl critical_error_wrapper
critical_error_wrapper:
    cli
    movw %ax, %cs:resident_state+RS_CRITICAL_AX
    pushfw
    lcallw *%cs:resident_state+RS_PREVIOUS_CRITICAL
    cmpb $2, %al
    jne 1f
    pushw %bp
    movw %sp, %bp
    // bp+2: own IP CS FL; bp+8: AX BX CX DX SI DI BP DS ES; bp+26: IP CS FL of INT 21h
    cmpw $after_execute, 26(%bp)
    jne 2f
    pushw %ax
    movw %cs, %ax
    cmpw %ax, 28(%bp)
    popw %ax
    jne 2f
    orb $0x80, %cs:resident_state+RS_EXIT_CODE
    orb $UNLOAD_LOAD_ABORTED, %cs:resident_state+RS_UNLOAD_FLAGS
    testb $0x08, %cs:resident_state+RS_CRITICAL_AX+1
    jz 3f
    movb $3, %al                // fail: the load request returns with an error
2:  popw %bp
1:  iretw
3:  // DOS 2.x and 3.0 offer no fail, and terminate would end the player
    // with exit code 0: return to the player as if 4B00h had failed (which
    // DOS allows a handler; its next call above 0Ch resets DOS's state).
    // The player's code after 4B00h sets its own stack and segments, so
    // the frames above are dropped with it; AX holds the answer, not 0.
    stc
    jmp after_execute
