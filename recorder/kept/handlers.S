// RECORD's INT 23h and 24h handlers, in place from its start to its end
// (DOS puts both back from RECORD's PSP when RECORD ends, and from the
// program's PSP when the program ends), and the hook's removal, which the
// critical-error handler needs too. Each handler tells RECORD's own
// requests from the program's: RECORD's never meet a break or a disk's
// question (the recording outlives them), the program's get what they
// would without RECORD.
#include "record.inc"

// The INT 24h frame above BP (pushed first): the handler's own IP, CS and
// flags, then AX BX CX DX SI DI BP DS ES, then the interrupted request's
// IP and CS.
#define CRITICAL_FRAME_IP (2 + 6 + 18)
#define CRITICAL_FRAME_CS (CRITICAL_FRAME_IP + 2)

    .code16
    .arch i8086

    .section .data.handlers, "aw"
critical_allows: .byte 0        // DOS's AH at RECORD's load's critical error: bit 3, fail allowed
    .balign 2
    .globl critical_previous
critical_previous: .word 0, 0   // the INT 24h handler found at RECORD's start

    .section .text.handlers, "ax"
    .globl record_ctrl_c, record_critical

    // The INT 16h vector back to the hook's previous handler if it is
    // still the hook. Every register is kept.
    .globl take_hook_out
take_hook_out:                  // in: any registers; out: ZF set when the vector holds the previous handler again, interrupts on; stack: the return address
    pushw %ds
    pushw %dx
    pushw %ax
    xorw %ax, %ax
    movw %ax, %ds
    cli
    vector_unhook KEYBOARD_VECTOR, $record_hook, %cs:hook_previous, , %dx
    sti
    popw %ax
    popw %dx
    popw %ds
    ret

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
    // goes out first. RECORD's other requests are answered here, never
    // asked: AH bit 3 set when DOS allows fail; DOS 2 and 3.0 offer no fail,
    // the answer is ignore, and critical_seen tells RECORD that the request
    // did not do its work.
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
