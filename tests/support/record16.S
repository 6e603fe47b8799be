// MRECORD.COM: stays resident on INT 16h below a keyboard hook and logs
// every request that reaches it (AX, then the return address and flags on
// its frame) before passing it on to the BIOS with a far jump, so a test
// sees what the hook above asked of its previous handler and whether it
// called (its own segment in the frame) or jumped (the caller's frame).
// A test reads the log and clears record_count between requests.
#include "tests/support/hook_keyboard.inc"
    .code16
    .equ RECORD_ENTRIES, 64
    .section .entry, "ax"
    .globl _start
_start:
    hook_keyboard recorder, previous
    movw $record_end, %dx
    int $0x27

// Flags may change here: the BIOS's IRET takes the caller's from the frame.
recorder:
    pushw %bx
    pushw %bp
    movw %sp, %bp
    movw %cs:record_count, %bx
    cmpw $RECORD_ENTRIES, %bx
    jae 1f
    incw %cs:record_count
    shlw $3, %bx
    movw %ax, %cs:record_log(%bx)
    pushw %ax
    movw 4(%bp), %ax
    movw %ax, %cs:record_log+2(%bx)
    movw 6(%bp), %ax
    movw %ax, %cs:record_log+4(%bx)
    movw 8(%bp), %ax
    movw %ax, %cs:record_log+6(%bx)
    popw %ax
1:  popw %bp
    popw %bx
    ljmpw *%cs:previous

previous:     .word 0, 0
    .globl record_count, record_log
record_count: .word 0
// entries of four words: AX, return IP, return CS, flags
record_log:   .fill RECORD_ENTRIES * 8, 1, 0
record_end:
