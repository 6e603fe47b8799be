// The expression key scanner: the rest of an expression key after its "{",
// read in the reader's key-name mode, and its name looked up in the
// expression key table; the assembly of compiler/scanner.cpp (with the
// key-name mode of compiler/reader.cpp taken inline, as name_run.cpp does). The table is the core's own packed form: groups of
// names of one prefix (CTRL, ALT, SHIFT, NUMERIC or none) and one length,
// in ascending order, so one walk over the group headers, from the first
// group of the name's prefix (prefix_table), finds the only group that can
// hold the name.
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
    xorb %bh, %bh
// The reader's key-name mode, taken here a character at a time: name
// characters kept (small letters as capitals), the rest dropped, line
// feeds counted.
scan_next:   // in: BP the characters in the expression text, BH = 0
    lodsb
    movb %al, %bl
    movb character_table(%bx), %ah
    testb $CHAR_NAME, %ah
    jz scan_dropped
    cmpb $KIND_BRACE, %ah
    je scan_brace
    cmpb $'}', %al
    je scan_closed
scan_kept:   // in: AL a name character
    cmpb $'a', %al
    jb scan_store
    cmpb $'z', %al
    ja scan_store
    subb $'a' - 'A', %al
scan_store:   // in: AL the character as the text holds it
    movb %al, expression_text(%bp)
    incw %bp
    cmpw $EXPRESSION_TEXT_LIMIT, %bp
    jne scan_next
    movb $0, expression_text(%bp)
    movb $ERROR_NOT_CLOSED, %al
    jmp scan_failed
scan_dropped:   // in: AH the dropped character's class
    cmpb $KIND_LINE_FEED, %ah
    jne scan_next
    incw line
    jmp scan_next
scan_brace:   // in: SI past a "{" or the stand-in at place 255
    cmpw $read_buffer + BLOCK_SIZE, %si
    jb scan_store
    call take_last
    jc scan_end_of_file
    call read_next_block
    xorb %bh, %bh
    testb $CHAR_NAME, %ah
    jz scan_next
    cmpb $'}', %al
    jne scan_kept
scan_closed:   // in: BP the characters read
    movb $0, expression_text(%bp)
    jmp look_up
scan_end_of_file:   // in: nothing
    movb $ERROR_END_OF_FILE, %al
    call set_error
    jmp fail

look_up:   // in: the expression text, zero-terminated; out: as scan_expression_key; uses: AX BX CX DX BP
    pushw %si
    pushw %di
    // The text as the table stores it: the prefix byte of a leading
    // prefix (DH, or 0) and the rest (SI); BX the first group it can be in.
    movw $prefix_table, %bx
    xorw %dx, %dx
    xorb %ch, %ch
prefix_next:   // in: BX the next prefix's entry (its length, 0 after the last), CH = 0
    movb (%bx), %cl
    incw %bx
    movw $expression_text, %si
    jcxz prefix_done
    movw %bx, %di
    repe cmpsb
    je prefix_found
    addw %cx, %di
    leaw 3(%di), %bx
    jmp prefix_next
prefix_found:   // in: DI past the prefix's characters, SI past them in the text
    movb (%di), %dh
    leaw 1(%di), %bx
prefix_done:   // in: SI the rest, DH its prefix byte or 0, BX at its first group's place
    movw (%bx), %bx
    movw %si, %di
    xorb %al, %al
    decw %cx                    // CX = FFFFh: the zero lies within
    repne scasb
    movw %di, %ax
    subw %si, %ax
    decw %ax
    movb %al, %dl               // DX: the group wanted, prefix above length
    xorw %cx, %cx
group_next:   // in: BX a group's header or the table's end; DX the group wanted, SI the rest, CH = 0
    movw (%bx), %ax             // AL the names' length, AH their prefix byte
    cmpw %dx, %ax
    jae group_reached
    movb 2(%bx), %cl
    addw %cx, %bx
    addw $GROUP_HEADER_SIZE, %bx
    jmp group_next
group_reached:   // in: AX the first group at or above the one wanted
    jne not_found               // the end (FFh and an end byte) lies above every group
    // A stored name must end within 16 bytes; anything else is a damaged table.
    cmpb $EXPRESSION_TEXT_LIMIT, %al
    jae table_damaged
    movb 2(%bx), %cl
    addw $GROUP_HEADER_SIZE, %bx
    movw %bx, %bp
    addw %cx, %bx               // BX: the group's end
    movb %al, %cl               // CX: the names' length
name_next:   // in: BP a name (or the group's end, BX), CX the length, SI the rest of the text
    cmpw %bx, %bp
    jae not_found
    movb (%bp), %al
    cmpb (%si), %al
    jne name_passed
    movw %bp, %di
    pushw %si
    pushw %cx
    repe cmpsb
    popw %cx
    popw %si
    je name_found
name_passed:   // in: BP the name passed
    addw %cx, %bp
    incw %bp
    jmp name_next
name_found:   // in: BP the name, CX its length: its key number follows it
    addw %cx, %bp
    movb (%bp), %bl
    xorb %bh, %bh
    // The key number's key word. Below LETTER_KEYS: the letter's scan code
    // (the character table's) and its place in the alphabet; above, the
    // scan byte from key_scans, the ASCII byte 0 from FIRST_PLAIN_KEY to
    // FIRST_LATE_KEY - 1 and listed in irregular_ascii for the others.
    cmpb $LETTER_KEYS, %bl
    jae key_not_letter
    leaw 1(%bx), %ax
    movb character_table + 'a'(%bx), %ah
    andb $~CHAR_NAME & 0xFF, %ah
    jmp key_found
key_not_letter:   // in: BX the key number
    movb key_scans - LETTER_KEYS(%bx), %ah
    xorb %al, %al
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
