// RECORD's own stack, its 4B00h request, and the vectors it takes: INT 16h
// for the hook while the program runs, INT 23h and 24h from its start to
// its end (DOS puts both back from RECORD's PSP when RECORD ends, and from
// the program's PSP when the program ends). Each handler tells RECORD's
// own requests from the program's: RECORD's never meet a break or a
// disk's question (the recording outlives them), the program's get what
// they would without RECORD. Called from C++ (32-bit calls, regparm(3));
// EBX, ESI, EDI and EBP are kept.
#include "platform/dos/requests.inc"
#include "platform/dos/pc.inc"
#include "platform/dos/vectors.inc"

#define STACK_BYTES 3072

// The INT 24h frame above BP (pushed first): the handler's own IP, CS and
// flags, then AX BX CX DX SI DI BP DS ES, then the interrupted request's
// IP and CS.
#define CRITICAL_FRAME_IP (2 + 6 + 18)
#define CRITICAL_FRAME_CS (CRITICAL_FRAME_IP + 2)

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
    .globl after_execute
after_execute:                  // in: CF the load failed, AX DOS's error code; nothing else is known (DOS 2)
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
remove_hook:                    // in: DS = CS (C++); out: AL as above; uses: AX
    call take_hook_out
    movb $0, %al
    jne hook_left_in_place
    incw %ax
hook_left_in_place:             // in: AL 1 when the vector holds the previous handler again, else 0
    retl

    // The INT 16h vector back to the hook's previous handler if it is
    // still the hook: ZF set when it was. Every register is kept.
take_hook_out:                  // in: any registers; out: ZF as above, interrupts on; stack: the return address
    pushw %ds
    pushw %dx
    pushw %ax
    xorw %ax, %ax
    movw %ax, %ds
    cli
    vector_test_ours KEYBOARD_VECTOR, $record_hook, %dx, , , hook_stays
    jne hook_stays
    vector_put_back KEYBOARD_VECTOR, %cs:hook_previous, , %dx
hook_stays:                     // in: ZF the vector is the previous handler again; stack: AX DX DS, the return address
    sti
    popw %ax
    popw %dx
    popw %ds
    ret

    // INT 23h and 24h to RECORD's own handlers, the INT 24h handler found
    // kept for the program's critical errors.
    .globl install_own_handlers
install_own_handlers:           // in: DS = CS (C++); out: INT 23h and 24h to RECORD's own; uses: AX
    pushw %ds
    xorw %ax, %ax
    cli
    movw %ax, %ds
    vector_point CTRL_C_VECTOR, $record_ctrl_c
    vector_hook CRITICAL_VECTOR, $record_critical, %cs:critical_previous
    sti
    popw %ds
    retl

    .section .text.own_handlers, "ax"
    // INT 23h. DOS calls it on the stack of the request that met the break:
    // RECORD's own requests run on RECORD's stack (SS = CS), a program's
    // never do. RECORD's go on (IRET), so the recording outlives Ctrl-C and
    // Ctrl-Break. The program's request is turned into 4C00h, which DOS
    // restarts on the IRET: the program ends with exit code 0, as its
    // parent's handler would end it, by an ordinary 4Ch (DOSBox-X ends the
    // parent as well when a program ends through the break itself). A
    // program with a handler of its own never comes here.
record_ctrl_c:                  // in: any registers, SS the stack of the interrupted request; out: the request to go on, AX 4C00h for the program's; stack: DOS's frame
    pushw %ax
    pushw %bx
    movw %ss, %ax
    movw %cs, %bx
    cmpw %ax, %bx
    popw %bx
    popw %ax
    je own_request_goes_on
    movw $0x4C00, %ax
own_request_goes_on:            // in: AX the request DOS restarts; stack: DOS's frame
    iretw

    // INT 24h. The interrupted request's return address lies above the
    // handler's own frame and the nine registers DOS saved. The program's
    // requests go to the handler RECORD found (the user's Abort, Retry,
    // Ignore question). RECORD's 4B00h, which loads the program, goes there
    // too, but a terminate answer would end RECORD with its hook in place:
    // it becomes fail where DOS offers fail (3.1 and later), else the hook
    // goes out first. RECORD's other requests (writing the source) are
    // answered here, never asked: AH bit 3 set when DOS allows fail; DOS 2
    // and 3.0 offer no fail, the answer is ignore, and critical_seen tells
    // the writer that the request did not do its work.
record_critical:                // in: AH and DI as DOS passes them; out: AL the answer; stack: DOS's frame
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw %cs, %ax
    cmpw %ax, CRITICAL_FRAME_CS(%bp)
    popw %ax
    jne programs_critical
    cmpw $after_execute, CRITICAL_FRAME_IP(%bp)
    popw %bp
    je load_critical
    movb $1, %cs:critical_seen
    movb $3, %al
    testb $0x08, %ah
    jnz answer_chosen
    movb $0, %al
answer_chosen:                  // in: AL the answer; stack: DOS's frame
    iretw
programs_critical:              // in: everything as DOS passed it; stack: BP, DOS's frame
    popw %bp
    ljmpw *%cs:critical_previous
load_critical:                  // in: everything as DOS passed it, RECORD's 4B00h interrupted; stack: DOS's frame
    movb %ah, %cs:critical_allows
    pushfw
    lcallw *%cs:critical_previous
    cmpb $2, %al
    jne answer_chosen
    testb $0x08, %cs:critical_allows
    jz abort_load
    movb $3, %al
    iretw
abort_load:                     // in: AL 2, DOS offers no fail: it ends RECORD; stack: DOS's frame
    call take_hook_out
    iretw

    .section .data.record_process, "aw"
    .globl critical_seen
critical_seen:  .byte 0
critical_allows: .byte 0        // DOS's AH at RECORD's load's critical error: bit 3, fail allowed
    .balign 2
critical_previous: .word 0, 0   // the INT 24h handler found at RECORD's start

    .section .bss.record_process, "aw", @nobits
    .balign 4
saved_esp:      .skip 4
record_stack:   .skip STACK_BYTES
record_stack_top:
