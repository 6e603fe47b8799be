// The expression key scanner: the rest of an expression key after its "{",
// its name looked up in the expression key table; the assembly of
// compiler/scanner.cpp. The table is the core's own packed form: groups of
// names of one prefix (CTRL, ALT, SHIFT, NUMERIC or none) and one length,
// in ascending order, so one walk over the group headers finds the only
// group that can hold the name.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.zeroed, "aw", @nobits
    .globl expression_text
expression_text: .skip EXPRESSION_TEXT_LIMIT + 1   // as key-name mode gave it

    .section .text.scanner, "ax"

    .globl scan_expression_key
scan_expression_key:   // in: SI past the "{"; out: CF clear, AX the key word, ZF set when 0 (error 1 or 2 set and counted); ends the compile at the end of the file, on a read failure or a damaged table; uses: AX BX CX DX BP
    xorw %bp, %bp
scan_next:   // in: BP the characters in the expression text
    movb $0, expression_text(%bp)
    call next_name_character
    jc scan_end_of_file
    cmpb $'}', %al
    je look_up
    movb %al, expression_text(%bp)
    incw %bp
    cmpw $EXPRESSION_TEXT_LIMIT, %bp
    jne scan_next
    movb $0, expression_text(%bp)
    movb $ERROR_NOT_CLOSED, %al
    jmp scan_failed
scan_end_of_file:   // in: nothing
    movb $ERROR_END_OF_FILE, %al
    call set_error
    jmp fail

look_up:   // in: the expression text, zero-terminated; out: as scan_expression_key; uses: AX BX CX DX BP
    pushw %si
    pushw %di
    // The text as the table stores it: the prefix byte of a leading
    // prefix (DH, or 0) and the rest (SI).
    movw $name_prefixes, %bx
    xorw %dx, %dx
prefix_next:   // in: BX the next prefix, or the zero after the last
    movw $expression_text, %si
    cmpb $0, (%bx)
    je prefix_done
    movw %bx, %di
prefix_compare:   // in: DI in the prefix, SI in the text
    movb (%di), %al
    testb %al, %al
    jz prefix_found
    cmpb (%si), %al
    jne prefix_skip
    incw %si
    incw %di
    jmp prefix_compare
prefix_skip:   // in: DI in the prefix
    xorb %al, %al
    movw $0xFFFF, %cx
    repne scasb
    movw %di, %bx
    jmp prefix_next
prefix_found:   // in: BX the prefix, SI the rest of the text
    movw %bx, %ax
    subw $name_prefixes, %ax
    orb $PREFIX_BYTE, %al
    movb %al, %dh
prefix_done:   // in: SI the rest, DH its prefix byte or 0
    movw %si, %di
    xorb %al, %al
    movw $0xFFFF, %cx
    repne scasb
    movw %di, %ax
    subw %si, %ax
    decw %ax
    movb %al, %dl               // DX: the group wanted, prefix above length
    movw $expression_key_table, %bx
group_next:   // in: BX a group's header or the table's end; DX the group wanted, SI the rest
    movw (%bx), %ax             // AL the names' length, AH their prefix byte
    cmpb $EXPRESSION_KEY_TABLE_END, %al
    je not_found
    // A stored name must end within 16 bytes; anything else is a damaged table.
    cmpb $EXPRESSION_TEXT_LIMIT, %al
    jae table_damaged
    movb 2(%bx), %cl
    xorb %ch, %ch
    addw $GROUP_HEADER_SIZE, %bx
    cmpw %dx, %ax
    ja not_found
    je group_search
    addw %cx, %bx
    jmp group_next
group_search:   // in: BX the group's first name, CX the bytes of its names, AL their length
    movw %bx, %bp
    addw %cx, %bx
    movb %al, %cl
name_next:   // in: BP a name (or the group's end, BX), CX the length, SI the rest of the text
    cmpw %bx, %bp
    jae group_next
    movw %bp, %di
    pushw %si
    pushw %cx
    xorb %ch, %ch               // ZF set: a name of no characters matches at once
    repe cmpsb
    popw %cx
    popw %si
    je name_found
    addw %cx, %bp
    incw %bp
    jmp name_next
name_found:   // in: BP the name, CX its length: its key number follows it
    addw %cx, %bp
    movb (%bp), %bl
    xorb %bh, %bh
    // The key number's key word: every scan byte is in key_scans; the ASCII
    // byte is the place in the alphabet below LETTER_KEYS, 0 from
    // FIRST_PLAIN_KEY to FIRST_LATE_KEY - 1, and listed for the others.
    movb key_scans(%bx), %ah
    xorb %al, %al
    cmpb $LETTER_KEYS, %bl
    jae key_not_letter
    leaw 1(%bx), %cx
    movb %cl, %al
    jmp key_found
key_not_letter:   // in: BX the key number
    cmpb $FIRST_PLAIN_KEY, %bl
    jae key_not_early
    movb irregular_ascii - LETTER_KEYS(%bx), %al
    jmp key_found
key_not_early:   // in: BX the key number
    cmpb $FIRST_LATE_KEY, %bl
    jb key_found
    movb irregular_ascii - FIRST_LATE_KEY + FIRST_PLAIN_KEY - LETTER_KEYS(%bx), %al
key_found:   // in: AX the key word, never 0; stack: DI SI
    popw %di
    popw %si
    testw %ax, %ax
    ret
not_found:   // in: stack: DI SI
    popw %di
    popw %si
    movb $ERROR_KEY_NOT_FOUND, %al
scan_failed:   // in: AL the error number; out: AX 0, ZF set, CF clear
    call set_error
    xorw %ax, %ax
    ret
table_damaged:   // in: nothing
    movb $CHECK_TABLE_NAME, %al
    call set_internal_error
    jmp fail
