// RECORD's own stack, its 4B00h request, and the vectors it takes: INT 16h
// for the hook while the program runs, INT 23h and 24h once it has ended
// (so the program's Ctrl-C and critical errors stay the program's, and DOS
// puts both back from RECORD's PSP when RECORD ends). Called from C++
// (32-bit calls, regparm(3)); EBX, ESI, EDI and EBP are kept.
#include "platform/dos/requests.inc"
#include "platform/dos/pc.inc"
#include "platform/dos/vectors.inc"

#define STACK_BYTES 3072

    .code16
    .section .text.program_main, "ax"
    // From the entry: a stack of RECORD's own inside the image, so that
    // the memory block can shrink to the image before the program runs.
    .globl program_main
program_main:                   // in: DS = ES = SS = CS, the image's .bss zeroed; out: does not return
    cli
    movl $record_stack_top, %esp
    sti
    calll record_main

    .section .text.run_child, "ax"
    // run_child(EAX = the program's name, EDX = the execute block) -> AX 0,
    // or DOS's error code. DOS 2 keeps nothing but CS:IP across 4B00h, so
    // the stack is set afresh from a saved ESP.
    .globl run_child
run_child:                      // in: EAX the program's name, EDX the execute block (regparm 3); out: EAX 0, or DOS's error code; uses: ECX EDX
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    movw %dx, %bx
    movw %ax, %dx
    movl %esp, %cs:saved_esp
    dos_execute
    cli
    movw %cs, %bx
    movw %bx, %ss
    movl %cs:saved_esp, %esp
    movw %bx, %ds
    movw %bx, %es
    sti
    cld
    jc child_ended
    xorw %ax, %ax
child_ended:                    // in: CF clear and AX 0 after a run, else AX DOS's error code; stack: EBP EDI ESI EBX, the return address
    movzwl %ax, %eax
    popl %ebp
    popl %edi
    popl %esi
    popl %ebx
    retl

    .section .text.install_hook, "ax"
    // The INT 16h vector to the hook, the old one kept as its previous handler.
    .globl install_hook
install_hook:                   // in: DS = CS (C++); out: INT 16h to the hook; uses: AX
    pushw %ds
    xorw %ax, %ax
    cli
    movw %ax, %ds
    vector_hook KEYBOARD_VECTOR, $record_hook, %cs:hook_previous
    sti
    popw %ds
    retl

    // -> AL 1 when the vector was the hook's and holds the previous handler
    // again; 0 when a program installed itself above the hook and stays
    // there: the hook then passes every request on.
    .globl remove_hook
remove_hook:                    // in: DS = CS (C++); out: AL as above; uses: AX DX
    pushw %ds
    xorw %ax, %ax
    movw %ax, %ds
    movb $0, %al
    cli
    vector_test_ours KEYBOARD_VECTOR, $record_hook, %dx, , , hook_left_in_place
    jne hook_left_in_place
    vector_put_back KEYBOARD_VECTOR, %cs:hook_previous, , %dx
    movb $1, %al
hook_left_in_place:             // in: AL 1 when the vector holds the previous handler again, else 0
    sti
    popw %ds
    retl

    // INT 23h and 24h to RECORD's own handlers.
    .globl install_own_handlers
install_own_handlers:           // in: DS = CS (C++); out: INT 23h and 24h to RECORD's own; uses: AX
    pushw %ds
    xorw %ax, %ax
    cli
    movw %ax, %ds
    vector_point CTRL_C_VECTOR, $ignore_ctrl_c
    vector_point CRITICAL_VECTOR, $critical_error
    sti
    popw %ds
    retl

    .section .text.own_handlers, "ax"
ignore_ctrl_c:                  // in: any registers; out: the recording in memory outlives Ctrl-C, DOS goes on; stack: DOS's frame
    iretw

    // INT 24h: AH bit 3 set when DOS allows the answer fail (3.1 and
    // later). DOS 2 and 3.0 offer no fail: the answer is ignore, and the
    // flag tells the writer that the request did not do its work.
critical_error:                 // in: AH and DI as DOS passes them; out: AL the answer; stack: DOS's frame
    movb $1, %cs:critical_seen
    movb $3, %al
    testb $0x08, %ah
    jnz answer_chosen
    movb $0, %al
answer_chosen:                  // in: AL the answer; stack: DOS's frame
    iretw

    .section .data.record_process, "aw"
    .globl critical_seen
critical_seen:  .byte 0

    .section .bss.record_process, "aw", @nobits
    .balign 4
saved_esp:      .skip 4
record_stack:   .skip STACK_BYTES
record_stack_top:
