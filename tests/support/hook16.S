// MHOOK.COM: hooks INT 16h the way resident programs do and chains to the
// previous handler: reads (AH=0) call it as an interrupt (pushf, far call)
// and return the character plus one; everything else is passed on with a
// far jump. It checks once, reads twice, prints the three characters and
// the number of requests its handler saw, puts the vector back and ends
// with that number as exit code.
#include "tests/support/hook_keyboard.inc"
    .code16
    .section .entry, "ax"
    .globl _start
_start:
    hook_keyboard handler, old
    movb $1, %ah
    int $0x16
    call show
    movb $0, %ah
    int $0x16
    call show
    movb $0, %ah
    int $0x16
    call show
    movb requests, %al
    addb $'0', %al
    call show
    cli
    vector_put_back KEYBOARD_VECTOR, old, %es:
    sti
    movb requests, %al
    movb $0x4C, %ah
    int $0x21

show:
    movb %al, %dl
    movb $2, %ah
    int $0x21
    ret

    .globl handler_begin, handler_end
handler_begin:
handler:
    incb %cs:requests
    cmpb $0, %ah
    je 1f
    ljmpw *%cs:old
1:  pushfw
    lcallw *%cs:old
    incb %al
    iretw
handler_end:

old:      .word 0, 0
requests: .byte 0
