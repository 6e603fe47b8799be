// Entry of the C++ images, the test probes KEYTEST.COM and MPROBE.COM
// (every shipped program is 8086 assembly with an entry of its own): refuse
// a pre-386 processor with 8086-safe code, then give C++ what it assumes
// (clean ESP, DF clear, zeroed .bss) and run program_main. DOS starts a
// .COM with CS = DS = ES = SS = its PSP. Everything up to
// processor_test_passed runs on an 8086.
#include "dos/requests.inc"
    .code16
    .section .entry, "ax"
    .globl _start
_start:
    // On an 8086 flag bits 12-15 always read as 1; on a 286 in real mode
    // bits 12-14 always read as 0. Only a 386 or later keeps what is set.
    pushf
    pop %ax
    mov %ax, %cx
    and $0x0fff, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xf000, %ax
    cmp $0xf000, %ax
    je 1f
    mov %cx, %ax
    or $0x7000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %cx
    popf
    test $0x7000, %ax
    jnz 2f
// An 8086 or 286: CS = DS = the PSP, the stack as DOS left it, no flags
// live. A batch file sees the refusal as ERRORLEVEL 1; DOS 1 has no 4Ch
// (30h answers AL = 0 there) and ends through INT 20h, which needs CS =
// the PSP, as in a .COM.
1:  dos_print_string $need_386
    dos_get_version
    cmp $2, %al
    jb 3f
    dos_terminate 1
3:  dos1_terminate

    // A 386 or later: CS = DS = ES = SS = the PSP, the stack as DOS left
    // it, no flags live. From here on the code may use its instructions.
    .globl processor_test_passed
processor_test_passed:
2:  cld
    movzwl %sp, %esp
    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    xor %al, %al
    rep stosb
    calll program_main
need_386:
    .ascii "Needs a 386 or later.\r\n$"
