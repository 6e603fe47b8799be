// INT 16h entry and INT 1Bh break handler: the two ends of the filter code
// stretch. The entry saves the caller's SS:ESP in the resident state, runs
// the C++ core on the filter's own stack, then restores every register and
// acts on the core's outcome. Reads through the previous handler happen
// on the caller's stack (3 words), so a request made while that handler
// waits cannot clobber the filter's stack; the save cells are only touched
// with interrupts off, and a request from the player's own code (the core,
// start-up, the unload sequence) is passed on untouched.
#include "player/resident/resident_layout.h"

    .code16
    .section .stretch.entry, "ax"
    .globl keyboard_filter
keyboard_filter:
    // interrupts are off here: the INT cleared IF
    pushw %ax
    movw %ss, %ax
    cmpw %cs:resident_state+RS_OWN_SEGMENT, %ax  // CS, kept in the execute block
    popw %ax
    je pass_through
    movw $filter_request, %cs:resident_state+RS_CORE_TARGET
run_core:
    movw %ss, %cs:resident_state+RS_CALLER_SS
    movl %esp, %cs:resident_state+RS_CALLER_ESP
    pushw %cs                   // one word on the caller's stack, for a moment
    popw %ss                    // the next instruction runs before any interrupt
    movl $filter_stack_top, %esp
    pushfw
    sti
    pushal                      // AX, the request or the key word, comes back with it
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    movw resident_state+RS_DATA_SEGMENT, %fs
    pushw $0                    // GS: the vector table
    popw %gs
    cld
    movzwl %ax, %eax
    calll *resident_state+RS_CORE_TARGET
    cli                         // until the outcome is read from the cells
    movl %eax, resident_state+RS_CORE_ANSWER
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    andw $~0x200, (%esp)        // the caller's flags, interrupts still off
    popfw
    lssl %cs:resident_state+RS_CALLER_ESP, %esp
    cmpb $ACTION_READ_KEY, %cs:resident_state+RS_CORE_ACTION
    ja pass_through             // the one action above it
    movw %cs:resident_state+RS_CORE_ANSWER, %ax
    je read_key
    cmpb $ACTION_ANSWER_CHECK, %cs:resident_state+RS_CORE_ACTION
    je answer_check
    iretw                       // a read: the caller's own flags come back
answer_check:
    testw %ax, %ax              // the word is never 0: ZF clear
    sti
    lretw $2                    // drop the caller's saved flags, as the BIOS does
read_key:
    pushfw
    lcallw *%cs:resident_state+RS_PREVIOUS_KEYBOARD
    movw $filter_key, %cs:resident_state+RS_CORE_TARGET
    jmp run_core
pass_through:
    ljmpw *%cs:resident_state+RS_PREVIOUS_KEYBOARD

    // Ctrl-Break while a macro plays with {BREAK}={ON}: drop the rest of the
    // macro and put the previous break handler back. Interrupts stay off
    // throughout; what it borrows it keeps in the break scratch cells.
    .section .stretch.break, "ax"
    .globl break_handler
break_handler:
    cli
    andb $~FLAG_PLAYING, %cs:resident_state+RS_STATE_FLAGS
    movl %eax, %cs:resident_state+RS_BREAK_SCRATCH
    movw %ds, %cs:resident_state+RS_BREAK_SCRATCH+4
    xorw %ax, %ax
    movw %ax, %ds
    movl %cs:resident_state+RS_PREVIOUS_BREAK, %eax
    movl %eax, 0x1B*4
    movw %cs:resident_state+RS_BREAK_SCRATCH+4, %ds
    movl %cs:resident_state+RS_BREAK_SCRATCH, %eax
    iretw
