// Entry of KEYQUILL.EXE, in the installer's own segment. DOS starts an
// .EXE with DS = ES = its PSP and SS:SP from the header; C++ wants DS and
// ES at this segment, DF clear and a clean ESP. Up to the 386 test the
// code is 8086-safe.
    .code16
    .section .entry, "ax"
    .globl installer_entry
installer_entry:
    // INT 20h, which every DOS offers, wants CS at the PSP; the PSP's first
    // word is an INT 20h, so a far return to PSP:0 ends the program.
    pushw %ds
    xorw %ax, %ax
    pushw %ax
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    // An 8086 keeps flag bits 12-15 set; a 286 in real mode keeps bits
    // 12-14 clear. Only a 386 or later takes bits 12-14 and leaves bit 15
    // clear: that leaves the high byte positive and nonzero. The test flags
    // (AL is 0) hold for three instructions; the caller's come back.
    pushf
    movb $0x70, %ah
    pushw %ax
    popf
    pushf
    popw %ax
    popf
    andb $0xf0, %ah
    jle 1f
    cld
    movzwl %sp, %esp
    // Returns only where DOS 1.x must end without a return code. Its 32-bit
    // return takes the pushed zero as the high word of a near call's return.
    pushw $0
    call installer_main
    lretw
    // 09h written here, not through dos/requests.hpp: no 386 code may run
    // before the test has passed
1:  movw $need_386, %dx
    movb $0x09, %ah
    int $0x21
    lretw
need_386:
    .ascii "Needs a 386 or later.\r\n$"

    // The image builder writes the entry offset before this table and the
    // pieces' places into it.
    .section .carried, "a"
    .globl carried_pieces
carried_pieces:
    .fill 5 * 6, 1, 0
