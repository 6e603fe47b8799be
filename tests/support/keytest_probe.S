// One INT 16h request with every other register set to a known pattern;
// the registers as they came back are stored for the caller to compare.
// keytest_probe(ax = function word, dx = CX value, cx = Registers*), regparm(3).
#include "platform/dos/pc.inc"
    .code16
    .text
    .globl keytest_probe
keytest_probe:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %fs
    pushw %gs
    movw %cx, %cs:out
    movzwl %dx, %ecx
    orl $0xC3C20000, %ecx
    movl $0xB3B2B1B0, %ebx
    movl $0xD3D2D1D0, %edx
    movl $0x53525150, %esi
    movl $0xE3E2E1E0, %edi
    movl $0x7B7A7978, %ebp
    movl %esp, %cs:sent_esp
    pushw $0x1357
    popw %fs
    pushw $0x2468
    popw %gs
    pushw $0x0AD5          // CF PF AF ZF SF IF OF set
    popfw
    int $0x16
    pushfw
    movw %bx, %cs:saved_bx  // free one register to address the record
    movw %cs:out, %bx
    popw %cs:22(%bx)        // flags
    movw %ax, %cs:0(%bx)
    movw %cs:saved_bx, %ax
    movl %ebx, %cs:2(%bx)
    movw %ax, %cs:2(%bx)    // the low half of EBX as it came back
    movl %ecx, %cs:6(%bx)
    movl %edx, %cs:10(%bx)
    movl %esi, %cs:14(%bx)
    movl %edi, %cs:18(%bx)
    movl %ebp, %cs:24(%bx)
    movl %esp, %eax
    subl %cs:sent_esp, %eax
    movw %ax, %cs:28(%bx)   // stack pointer difference
    movw %ds, %cs:30(%bx)
    movw %es, %cs:32(%bx)
    movw %fs, %cs:34(%bx)
    movw %gs, %cs:36(%bx)
    movw %ss, %cs:38(%bx)
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    popw %gs
    popw %fs
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    cld
    retl

// The key word at the head of the BIOS's buffer, once one is there: a key
// the keyboard interrupt stored, before any INT 16h function converts it.
    .globl keytest_buffer_head
keytest_buffer_head:    // in: interrupts on; out: EAX the word at the head, the key still queued
    pushw %es
    pushl %ebx
    movw $BIOS_DATA_SEGMENT, %ax
    movw %ax, %es
buffer_empty:           // in: ES the BIOS data segment; stack: EBX ES, the return address
    movw %es:BIOS_KEYS_HEAD, %bx
    cmpw %es:BIOS_KEYS_TAIL, %bx
    je buffer_empty
    movzwl %es:(%bx), %eax
    popl %ebx
    popw %es
    retl

out:      .word 0
saved_bx: .word 0
sent_esp: .long 0
