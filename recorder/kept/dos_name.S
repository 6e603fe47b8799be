// A file name as DOS 2 and 3 take it, so that RECORD names a file as DOS
// names it: every path component in capitals, its name cut to 8
// characters and its extension to 3 (what follows a second "." dropped);
// a drive, "." and ".." stay. The assembly of recorder/dos_name.cpp.
#include "record.inc"

    .code16
    .arch i8086
    .section .text.dos_name, "ax"

    // In place: the result is never longer.
    .globl to_dos_name
to_dos_name:                    // in: SI a zero-terminated name, ES = DS; out: the name as DOS names it; uses: AX BX CX SI DI
    movw %si, %di
name_part:                      // in: SI the next character, DI where the name goes on
    movb (%si), %al
    testb %al, %al
    jz name_done
    call path_separator
    je copy_separator
    cmpb $'.', %al
    jne component
    // "." or "..", alone between separators
    movb 1(%si), %al
    testb %al, %al
    jz copy_dots
    call path_separator
    je copy_dots
    cmpb $'.', %al
    jne component
    movb 2(%si), %al
    testb %al, %al
    jz copy_dots
    call path_separator
    jne component
copy_dots:                      // in: SI at a dot
    movsb
    cmpb $'.', (%si)
    je copy_dots
    jmp name_part
copy_separator:                 // in: SI at a separator, kept as it is
    movsb
    jmp name_part
component:                      // in: SI the first character of a name and extension
    xorw %bx, %bx               // BL: the characters kept of this part
    movb $8, %bh                // BH: how many it may keep
    xorb %ch, %ch               // CH: the extension has begun
component_character:            // in: SI the next character, BL, BH and CH as above
    lodsb
    testb %al, %al
    jz component_end
    call path_separator
    je component_end
    cmpb $'.', %al
    jne component_kept
    testb %ch, %ch
    jnz second_dot
    stosb
    xorb %bl, %bl
    movb $3, %bh
    movb $1, %ch
    jmp component_character
second_dot:                     // in: a second "." ends what DOS reads of the part
    xorb %bh, %bh
    jmp component_character
component_kept:                 // in: AL a character of the name or extension
    cmpb %bh, %bl
    jae component_character
    cmpb $'a', %al
    jb component_capital
    cmpb $'z', %al
    ja component_capital
    subb $0x20, %al
component_capital:              // in: AL the character as DOS names it
    stosb
    incb %bl
    jmp component_character
component_end:                  // in: SI past the separator or zero that ended the part
    decw %si
    jmp name_part
name_done:                      // in: DI where the name ends
    movb $0, (%di)
    ret

path_separator:                 // in: AL a character; out: ZF set for "\", "/" and ":"
    cmpb $'\\', %al
    je separator_found
    cmpb $'/', %al
    je separator_found
    cmpb $':', %al
separator_found:                // in: ZF the answer
    ret
