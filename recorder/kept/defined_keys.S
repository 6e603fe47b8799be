// The keys an existing source defines already, found byte by byte while it
// is copied: the expression key after each {KEY} and after {MACROTOGGLE},
// names read as the compiler's key-name mode reads them; the assembly of
// recorder/defined_keys.cpp. Each key is held as the number of its named
// entry (key_names.S), a byte. The scan lives in the PSP's file control
// blocks and command tail, which RECORD reads before its program starts
// and never again.
#include "record.inc"

    .code16
    .arch i8086

    .globl defined_keys, defined_count
    .equ defined_count, PSP_FCB1
    .equ name_length, defined_count + 1    // ORDER: follows defined_count
    .equ in_braces, name_length + 1
    .equ key_follows, in_braces + 1        // ORDER: follows in_braces; the last name was KEY or MACROTOGGLE
    .equ defined_name, key_follows + 1
    .equ defined_keys, defined_name + DEFINED_NAME_ROOM
    .if defined_keys + DEFINED_KEYS_ROOM > 0x100
    .error "the defined keys outgrow the PSP's file control blocks and tail"
    .endif

    .section .text.defined_keys, "ax"

    .globl start_defined_keys
start_defined_keys:             // in: nothing; out: no key defined, no name open; uses: AX
    xorw %ax, %ax
    movw %ax, defined_count     // ORDER: name_length follows
    movw %ax, in_braces         // ORDER: key_follows follows
    ret

    .globl take_source_byte
take_source_byte:               // in: AL a byte of the source; out: the scan moved on by it; uses: AX BX CX DX DI
    // the characters key-name mode keeps, small letters as capitals
    cmpb $'a', %al
    jb not_small
    cmpb $'z', %al
    ja not_small
    subb $0x20, %al
    jmp name_character
not_small:                      // in: AL the byte, no small letter
    cmpb $'{', %al
    je name_character
    cmpb $'}', %al
    je name_character
    cmpb $'=', %al
    je name_character
    cmpb $0x2A, %al
    jb dropped
    cmpb $0x39, %al
    jbe name_character
    cmpb $'A', %al
    jb dropped
    cmpb $']', %al
    ja dropped
name_character:                 // in: AL a character key-name mode keeps
    cmpb $0, in_braces
    jne in_a_name
    cmpb $'{', %al
    jne outside
    movb $1, in_braces
outside:                        // in: a character outside braces
    movb $0, name_length
dropped:                        // in: nothing to do
    ret
in_a_name:                      // in: AL a character inside braces
    cmpb $'}', %al
    je name_closed
    movb name_length, %bl
    xorb %bh, %bh
    movb %al, defined_name(%bx)
    incb %bl
    movb %bl, name_length
    cmpb $DEFINED_NAME_ROOM, %bl
    jne dropped
    // not closed: the compiler reads on after it
    movb $0, in_braces
    movb $0, key_follows
    ret
name_closed:                    // in: the name complete
    movb $0, in_braces
    cmpb $0, key_follows
    je key_follows_set
    pushw %si
    movw $defined_name, %si
    movb name_length, %cl
    xorb %ch, %ch
    call named_key_word
    popw %si
    testw %ax, %ax
    jz key_follows_set
    movb defined_count, %bl
    cmpb $DEFINED_KEYS_ROOM, %bl
    jae key_follows_set
    call key_named              // a name's key word has a named entry
    xorb %bh, %bh
    movb %cl, defined_keys(%bx)
    incb defined_count
key_follows_set:                // in: the name's key noted if due
    movb $0, key_follows
    movw $name_key_directive, %di
    call names
    je key_follows_now
    movw $name_toggle_directive, %di
    call names
    jne dropped
key_follows_now:                // in: the name is KEY or MACROTOGGLE
    movb $1, key_follows
    ret

names:                          // in: DI a "$"-terminated name; out: ZF set when the name read is that one; uses: CX DI
    pushw %si
    movw $defined_name, %si
    movb name_length, %cl
    xorb %ch, %ch
    repe cmpsb
    jne names_done
    cmpb $'$', (%di)
names_done:                     // in: ZF the answer; stack: SI, the return address
    popw %si
    ret
