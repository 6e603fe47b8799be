// Entry of KEYQUILL.EXE, in the installer's own segment. DOS starts an
// .EXE with DS = ES = its PSP and SS:SP from the header; C++ wants DS and
// ES at this segment, DF clear and a clean ESP. Up to the 386 test the
// code is 8086-safe.
    .code16
    .section .entry, "ax"
    .globl installer_entry
installer_entry:
    movw %ds, %ax
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %ax, psp_segment
    // An 8086 keeps flag bit 15 set; a 286 in real mode keeps bits 12-14
    // clear. Only a 386 or later takes bits 12-14 and leaves bit 15 clear.
    pushf
    popw %ax
    movw %ax, %cx
    orw $0x7000, %ax
    andw $0x7fff, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    pushw %cx
    popf
    testw $0x8000, %ax
    jnz 1f
    testw $0x7000, %ax
    jz 1f
    cld
    movzwl %sp, %esp
    calll program_main
1:  movw $need_386, %dx
    movb $0x09, %ah
    int $0x21
    // INT 20h, which every DOS offers, wants CS at the PSP; the PSP's first
    // word is an INT 20h, so return far to it.
    .globl end_without_return_code
end_without_return_code:
    pushw psp_segment
    xorw %ax, %ax
    pushw %ax
    lretw
need_386:
    .ascii "Needs a 386 or later.\r\n$"

    // The image builder writes the entry offset before this table and the
    // pieces' places into it.
    .section .carried, "a"
    .globl carried_pieces
carried_pieces:
    .fill 5 * 6, 1, 0

    .section .data
psp_segment:
    .word 0
