// The critical-error wrapper (INT 24h). It lies in the kept part, outside
// the filter code stretch.
#include "player/resident/resident_layout.h"

    .code16
    .arch i8086
    .section .text.critical_error_wrapper, "ax"
    // The previous handler decides. Its terminate answer for the player's
    // own 4B00h request becomes an abort of that load; inside the handler
    // DOS allows no memory or exit service, so the load request comes back
    // failed and the player unloads from there.
    .globl critical_error_wrapper
critical_error_wrapper:         // in: DOS's critical-error registers; out: AL the answer; stack: DOS's frame
    cli
    movw %ax, %cs:STATE(CRITICAL_AX)
    pushfw
    lcallw *%cs:STATE(PREVIOUS_CRITICAL)
    cmpb $2, %al
    jne answer
    pushw %bp
    movw %sp, %bp
    // bp+2: own IP CS FL; bp+8: AX BX CX DX SI DI BP DS ES; bp+26: IP CS FL of INT 21h
    cmpw $after_execute, 26(%bp)
    jne answer_with_bp
    pushw %ax
    movw %cs, %ax
    cmpw %ax, 28(%bp)
    popw %ax
    jne answer_with_bp
    orb $0x80, %cs:STATE(EXIT_CODE)
    orb $UNLOAD_LOAD_ABORTED, %cs:STATE(UNLOAD_FLAGS)
    testb $0x08, %cs:STATE(CRITICAL_AX)+1
    jz no_fail_answer
    movb $3, %al                // fail: the load request returns with an error
answer_with_bp:                 // in: AL the answer; stack: BP, DOS's frame
    popw %bp
answer:                         // in: AL the answer for DOS; stack: DOS's frame
    iretw
no_fail_answer:                 // in: AL terminate, for the player's own load on a DOS without fail; out: does not return; stack: BP, DOS's frames (dropped)
    // DOS 2.x and 3.0 offer no fail, and terminate would end the player
    // with exit code 0: return to the player as if 4B00h had failed (which
    // DOS allows a handler; its next call above 0Ch resets DOS's state).
    // The player's code after 4B00h sets its own stack and segments, so
    // the frames above are dropped with it; AX holds the answer, not 0.
    stc
    jmp after_execute
