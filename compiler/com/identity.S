// The same-file refusal: a data file name that reaches the source file by
// another spelling would empty the source at the create. What each name
// stands for: DOS 3.0 and later, the canonical name (60h); DOS 2.x, the
// name made absolute with the drive's current directory and its "." and
// ".." parts resolved (the rule of platform/absolute_name.hpp); the two
// compared in either case (same_file_name in
// compiler/driver_command_tail.cpp).
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.buffers, "aw", @nobits
source_identity: .skip IDENTITY_ROOM
data_identity:   .skip IDENTITY_ROOM

    .section .text.identity, "ax"

    .globl refuse_same_file
refuse_same_file:   // in: the two names formed; out: returns when they name two files, else reports access denied and does not return; uses: AX BX CX DX SI DI BP
    movw $source_name, %si
    movw $source_identity, %di
    call file_identity
    jc compare_spellings
    movw $data_name, %si
    movw $data_identity, %di
    call file_identity
    jc compare_spellings
    movw $source_identity, %si
    movw $data_identity, %di
    jmp compare_names
compare_spellings:   // in: nothing
    movw $source_name, %si
    movw $data_name, %di
compare_names:   // in: SI and DI the two to compare
    call same_file_name
    jne different_files
    movw $ACCESS_DENIED, %ax
    movw $data_name, %bp
    jmp file_failure
different_files:   // in: nothing
    ret

file_identity:   // in: SI a name (never empty), DI its identity's room; out: CF set when the system cannot tell, else the identity there; uses: AX BX CX DX SI DI
    dos_get_version
    cmpb $3, %al
    jb identity_dos_2
    dos_canonical_name
    ret
identity_dos_2:   // in: SI the name, DI the room
    pushw %di
    cmpb $':', 1(%si)
    jne identity_current_drive
    lodsb
    incw %si
    jmp identity_drive
identity_current_drive:   // in: SI the name
    dos_current_drive
    addb $'A', %al
identity_drive:   // in: AL the drive's letter, SI the name after it
    movb %al, %dl
    stosb
    movb $':', %al
    stosb
    movb $'\\', %al
    stosb
    cmpb $'\\', (%si)
    je identity_copy
    // The drive's number is its letter's place in the alphabet, either case.
    andb $0x1F, %dl
    pushw %si
    dos_current_directory , %di
    popw %si
    jc identity_unknown
    xorb %al, %al
    movw $0xFFFF, %cx
    repne scasb
    decw %di
    movb $'\\', %al
    stosb
identity_copy:   // in: SI the name's rest, DI its place in the identity
    lodsb
    stosb
    testb %al, %al
    jnz identity_copy
    popw %si
    incw %si
    incw %si
    // on into resolve_parts
resolve_parts:   // in: SI a path that starts with "\"; out: "." parts dropped, each ".." taking the part before it (none above the root), repeated "\" as one, in place; CF clear; uses: AX BX CX DX SI DI
    movw %si, %dx
    movw %si, %di
part_next:   // in: SI the next character, DI where the next kept part goes, DX the path
    movb (%si), %al
    testb %al, %al
    jz parts_done
    cmpb $'\\', %al
    jne part_start
    incw %si
    jmp part_next
part_start:   // in: SI a part's first character
    movw %si, %bx
part_end:   // in: BX in the part
    movb (%bx), %al
    testb %al, %al
    jz part_ended
    cmpb $'\\', %al
    je part_ended
    incw %bx
    jmp part_end
part_ended:   // in: BX past the part
    movw %bx, %cx
    subw %si, %cx
    cmpw $2, %cx
    jne part_not_parent
    cmpw $('.' << 8) | '.', (%si)
    jne part_kept
part_parent:   // in: DI past the kept parts
    cmpw %dx, %di
    jbe part_dropped
    decw %di
    cmpb $'\\', (%di)
    jne part_parent
part_dropped:   // in: BX past the part
    movw %bx, %si
    jmp part_next
part_not_parent:   // in: CX the part's length
    cmpw $1, %cx
    jne part_kept
    cmpb $'.', (%si)
    je part_dropped
part_kept:   // in: SI the part, CX its length
    movb $'\\', %al
    stosb
    rep movsb
    jmp part_next
parts_done:   // in: DI past the kept parts
    cmpw %dx, %di
    jne parts_ended
    movb $'\\', %al
    stosb
parts_ended:   // in: DI the path's end
    movb $0, (%di)
    clc
    ret
identity_unknown:   // in: stack: the identity's room
    popw %di
    stc
    ret

same_file_name:   // in: SI and DI two names; out: ZF set when DOS takes them for the same (letters in either case); uses: AX SI DI
    lodsb
    call capital
    movb %al, %ah
    movb (%di), %al
    incw %di
    call capital
    cmpb %al, %ah
    jne same_file_name_done
    testb %al, %al
    jnz same_file_name
same_file_name_done:   // in: ZF the answer
    ret

capital:   // in: AL a character; out: AL in capitals when a small letter
    cmpb $'a', %al
    jb capital_done
    cmpb $'z', %al
    ja capital_done
    subb $'a' - 'A', %al
capital_done:   // in: nothing
    ret
