// Key words to names and back, on the tables made from the compiler's one
// naming (record_tables.S): key_words holds every name's key word, the
// names that stand for a key first (NAMED_KEY_COUNT of them), then the
// other aliases; key_names the names in the same order, one after another,
// a leading prefix byte standing for CTRL, ALT, SHIFT or NUMERIC, the last
// character marked by LAST_CHARACTER_MARK (bytes from FIRST_MARKED_BYTE
// on). The assembly of recorder/key_text.cpp's key_name and
// named_key_word.
#include "record.inc"

    .code16
    .arch i8086

    .section .kept.variables, "aw"
    .globl found_name
found_name:     .skip LONGEST_KEY_NAME  // the last name looked up, spelt out

    .section .text.key_names, "ax"

    // Whether a key word has a name: one of the named entries has it.
    .globl key_named
key_named:                      // in: AX the key word; out: CF clear and CX the number of its entry when it has a name, CF set when it has none; uses: CX DI
    movw $key_words, %di
    movw $NAMED_KEY_COUNT, %cx
    repne scasw
    stc
    jne key_unnamed
    // CX counts the words after it
    negw %cx
    addw $NAMED_KEY_COUNT - 1, %cx
    clc
key_unnamed:                    // in: CF the answer
    ret

    // The name that stands for a key word, spelt out.
    .globl key_name
key_name:                       // in: AX the key word; out: CF clear and found_name holding its name, CX its length; CF set when it has none; uses: CX DX DI
    call key_named
    jc key_name_none
    // on into entry_name
    .globl entry_name
entry_name:                     // in: CX an entry's number; out: found_name holding its name, CX its length, CF clear; uses: CX DX DI
    pushw %si
    pushw %ax
    movw %cx, %ax
    movb $KEY_NAME_MARK_SHIFT, %cl
    movw %ax, %dx
    shrw %cl, %dx               // the mark at or before the entry
    movw %dx, %di
    shlw %di
    movw key_name_marks(%di), %si
    shlw %cl, %dx
    subw %dx, %ax
    xchgw %ax, %cx              // CX: the entries from the mark's to the wanted one
    jcxz name_entry_found
name_entry_skip:                // in: SI in an entry, CX the entries from it to the wanted one; stack: AX SI, the return address
    cmpb $FIRST_MARKED_BYTE, (%si)
    incw %si
    jb name_entry_skip
    loop name_entry_skip
name_entry_found:               // in: SI the wanted entry; stack: AX SI, the return address
    popw %ax
    call expand_name
    popw %si
    clc
key_name_none:                  // in: CF the answer
    ret

    // A stored name spelt out, its prefix byte as the prefix's characters.
expand_name:                    // in: SI an entry of key_names; out: found_name holding the name, CX its length, SI past the entry; uses: CX DI
    pushw %ax
    movw $found_name, %di
expand_byte:                    // in: SI the next stored byte, DI the name so far; stack: AX, the return address
    lodsb
    cmpb $PREFIX_BYTE, %al
    jb expand_character
    cmpb $FIRST_MARKED_BYTE, %al
    jae expand_last
    pushw %si
    andw $~PREFIX_BYTE & 0xFF, %ax
    addw $name_prefixes, %ax
    xchgw %ax, %si
expand_prefix:                  // in: SI in the prefix's zero-terminated text; stack: SI, AX, the return address
    lodsb
    testb %al, %al
    jz expand_prefix_done
    stosb
    jmp expand_prefix
expand_prefix_done:             // in: the prefix spelt out; stack: SI, AX, the return address
    popw %si
    jmp expand_byte
expand_character:               // in: AL a character of the name
    stosb
    jmp expand_byte
expand_last:                    // in: AL the last character, marked; stack: AX, the return address
    andb $~LAST_CHARACTER_MARK & 0xFF, %al
    stosb
    movw %di, %cx
    subw $found_name, %cx
    popw %ax
    ret

    // The key word of a name among all the entries; 0 for none (directives
    // have no entry).
    .globl named_key_word
named_key_word:                 // in: SI the name (capitals, no braces), CX its length; out: AX its key word, 0 for none; uses: BX CX DX DI
    pushw %si
    pushw %bp
    movw %si, %bp
    movw %cx, %bx
    movw $key_names, %si
    movw $key_words, %dx
named_entry:                    // in: SI the entry, DX its key word's place, BP the name, BX its length; stack: BP SI, the return address
    cmpw $key_words + 2 * KEY_NAME_COUNT, %dx
    jae named_none
    call expand_name
    cmpw %bx, %cx
    jne named_other
    pushw %si
    movw %bp, %si
    movw $found_name, %di
    repe cmpsb
    popw %si
    je named_found
named_other:                    // in: as at named_entry, SI past the entry
    incw %dx
    incw %dx
    jmp named_entry
named_found:                    // in: DX the key word's place; stack: BP SI, the return address
    movw %dx, %di
    movw (%di), %ax
    jmp named_end
named_none:                     // in: no entry has the name; stack: BP SI, the return address
    xorw %ax, %ax
named_end:                      // in: AX the answer; stack: BP SI, the return address
    popw %bp
    popw %si
    ret
