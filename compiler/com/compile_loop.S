// The compile loop: the states of the source language over the whole
// source in one pass, every definition checked and the data file's bytes
// stored; the assembly of compiler/compile_loop.cpp, one label per state.
// A macro body is taken here character by character straight from the
// read buffer into the output buffer: the reader's text mode and the store
// in one loop, their slow paths called only at a block's last character, a
// special character or a full buffer.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.zeroed, "aw", @nobits
    .globl macros
macros:         .word 0     // definitions whose macro key was read
key_entries:    .word 0     // macro keys (and the toggle key) entered
body_start:     .word 0     // the bytes stored when the body began
    .globl macro_key_name
macro_key_name: .skip EXPRESSION_TEXT_LIMIT + 1
    .section .bss.buffers, "aw", @nobits
macro_keys:     .skip 2 * KEY_NUMBER_COUNT

// The class of a character in a body: the table's entry without its name bit.
#define BODY_BRACE (KIND_BRACE & ~CHAR_NAME & 0xFF)
#define BODY_MASK (~CHAR_NAME & 0xFF)

    .section .text.compile_loop, "ax"

    .globl compile
compile:   // in: SI the primed reader's place, DI = out_buffer; out: does not return (the finish follows)
expect_break:   // in: SI DI
    call strict_key
    cmpw $DIRECTIVE_BREAK, %ax
    jne break_error
expect_break_value:   // in: SI DI
    call strict_key
    cmpw $DIRECTIVE_ON, %ax
    je break_on
    cmpw $DIRECTIVE_OFF, %ax
    jne break_error
    movb $OPTION_BREAK_OFF, %al
    jmp store_options
break_on:   // in: nothing
    xorb %al, %al
store_options:   // in: AL the options byte
    call store_byte
    jc fail
expect_option:   // in: SI DI
    call strict_key
    cmpw $DIRECTIVE_MACROTOGGLE, %ax
    je expect_toggle_key
    // Any other key means there is no toggle key: FFFFh needs no table entry.
    xchgw %ax, %cx
    movw $NO_TOGGLE, %ax
    call store_word
    jc fail
    cmpw $DIRECTIVE_KEY, %cx
    je expect_macro_key
    jmp between_macros

start_end_of_file:   // in: nothing
    movb $ERROR_NO_START, %cl
    call raise_and_go_on
    // on into end_of_file_error
end_of_file_error:   // in: nothing; out: does not return
    movb $ERROR_END_OF_FILE, %al
    jmp raise
break_error:   // in: nothing; out: does not return
    movb $ERROR_BREAK, %al
    // on into raise
raise:   // in: AL the error number; out: does not return
    call set_error
    // on into fail
    .globl fail
fail:   // in: the error in effect; out: does not return
    call report
    jmp finish

strict_key:   // in: SI DI; out: AX the next expression key's word; ends the compile at the end of the file or when the scan failed; uses: BX CX DX BP
    call skip_comment
    jc end_of_file_error
    jz fail
    ret

expect_toggle_key:   // in: SI DI
    call skip_comment
    jc end_of_file_error
    jnz toggle_key
    call report
    movw $PLACEHOLDER_KEY, %ax
    jmp toggle_store
toggle_key:   // in: AX the key word
    call not_definable
    jc toggle_refused
    call take_macro_key_name
    call enter_macro_key
toggle_store:   // in: AX the key word to store
    call store_word
    jc fail
    jmp between_macros
toggle_refused:   // in: nothing
    movb $ERROR_TOGGLE, %cl
    call raise_and_go_on
    // on into between_macros
between_macros:   // in: SI DI
    call skip_comment
    jc between_end_of_file
    jnz between_key
    // An unknown or unclosed key in skipped text is no error at all.
    decw error_count
    jmp between_macros
between_key:   // in: AX the key word
    cmpw $DIRECTIVE_KEY, %ax
    jne between_macros
expect_macro_key:   // in: SI DI
    call skip_comment
    jc end_of_file_error
    call take_macro_key_name
    jnz macro_key
    call report
    movw $PLACEHOLDER_KEY, %ax
    jmp macro_key_store
macro_key:   // in: AX the key word
    call not_definable
    jnc macro_key_definable
    movb $ERROR_NOT_DEFINABLE, %cl
    call raise_and_go_on
macro_key_definable:   // in: AX the key word
    call find_macro_key
    jne macro_key_new
    movb $ERROR_REDEFINITION, %cl
    call raise_and_go_on
macro_key_new:   // in: AX the key word
    call enter_macro_key
    incw macros
macro_key_store:   // in: AX the key word to store
    call store_word
    jc fail
expect_start:   // in: SI DI
    call skip_comment
    jc start_end_of_file
    jnz start_key
    decw error_count
    jmp expect_start
start_key:   // in: AX the key word
    cmpw $DIRECTIVE_START, %ax
    jne expect_start
    call output_count
    movw %ax, body_start
    xorb %bh, %bh
    jmp body_next
between_end_of_file:   // in: DI
    call output_count
    cmpw $SMALLEST_DEFINING_OUTPUT, %ax
    jb end_of_file_error
    jmp finish

// ---- the macro body --------------------------------------------------------

body_next:   // in: SI DI, BH = 0
    lodsb
    movb %al, %bl
    movb character_table(%bx), %ah
    andb $BODY_MASK, %ah
    js body_special
body_store:   // in: AX the character's key word
    cmpw %di, word_stop
    jbe body_store_slowly
    stosw
    jmp body_next
body_store_slowly:   // in: AX the key word
    call store_word_slowly
    jc fail
    jmp body_next
body_special:   // in: AH the class of the character in AL
    cmpb $BODY_BRACE, %ah
    je body_brace
    cmpb $KIND_LINE_FEED, %ah
    je body_line_feed
    cmpb $KIND_TAB, %ah
    jne body_next
    call store_tab
    jmp body_next
body_line_feed:   // in: nothing
    incw line
    jmp body_next
body_brace:   // in: SI past a "{" or the stand-in
    cmpw $read_buffer + BLOCK_SIZE, %si
    jb body_key
    call take_last
    jc end_of_file_error
    // A TAB's eight blanks come before the read its taking makes.
    cmpb $KIND_TAB, %ah
    jne body_read
    call store_tab
body_read:   // in: AX the last character and its class
    call read_next_block
    xorb %bh, %bh
    andb $BODY_MASK, %ah
    jns body_store
    cmpb $BODY_BRACE, %ah
    jne body_next
body_key:   // in: SI past the "{"
    call scan_expression_key
    jnz body_have_key
    call report
    movw $PLACEHOLDER_KEY, %ax
    jmp body_keystroke
body_have_key:   // in: AX the key word
    cmpw $DIRECTIVE_STOP, %ax
    je body_stop
    cmpb $FIRST_DIRECTIVE_SCAN, %ah
    jae body_directive
body_keystroke:   // in: AX the key word
    call store_word
    jc fail
    xorb %bh, %bh
    jmp body_next
body_stop:   // in: nothing
    call output_count
    cmpw body_start, %ax
    je body_empty
    movw $TERMINATOR, %ax
    call store_word
    jc fail
    jmp between_macros
body_empty:   // in: nothing
    movb $ERROR_EMPTY_MACRO, %al
    jmp raise
body_directive:   // in: AX the directive's code
    // The unfinished macro gets no terminator; the directive counts as
    // between macros.
    movb $ERROR_NO_STOP, %cl
    call raise_and_go_on
    cmpw $DIRECTIVE_KEY, %ax
    je expect_macro_key
    jmp between_macros

store_tab:   // in: DI; out: eight blanks stored, BH = 0, AX kept; ends the compile when a store fails; uses: CX
    pushw %ax
    movb $8, %cl
store_tab_blank:   // in: CL the blanks still owed; stack: AX
    movw $BLANK_KEY, %ax
    call store_word
    jc fail
    decb %cl
    jnz store_tab_blank
    xorb %bh, %bh
    popw %ax
    ret

// ---- helpers ------------------------------------------------------------------

raise_and_go_on:   // in: CL the error number; out: it set, counted and reported, AX kept; uses: BX CX DX
    pushw %ax
    xchgw %ax, %cx
    call report_error
    popw %ax
    ret

not_definable:   // in: AX a key word; out: CF set when it cannot be a macro key or the toggle key
    cmpb $LAST_MACRO_ASCII, %al
    ja not_definable_refused
    cmpb $FIRST_DIRECTIVE_SCAN, %ah
    cmc
    ret
not_definable_refused:   // in: nothing
    stc
    ret

take_macro_key_name:   // in: the expression text; out: copied to the macro key name, flags kept
    pushw %si
    pushw %di
    pushw %cx
    movw $expression_text, %si
    movw $macro_key_name, %di
    movw $EXPRESSION_TEXT_LIMIT + 1, %cx
    rep movsb
    popw %cx
    popw %di
    popw %si
    ret

find_macro_key:   // in: AX a key word; out: ZF set when the macro key table holds it; uses: CX
    pushw %di
    movw $macro_keys, %di
    movw key_entries, %cx
    jcxz find_macro_key_none
    repne scasw
    popw %di
    ret
find_macro_key_none:   // in: CX 0
    incw %cx
    popw %di
    ret

enter_macro_key:   // in: AX a key word the scanner gave; out: entered once (nothing beyond the table); uses: CX
    call find_macro_key
    je entered
    movw key_entries, %cx
    cmpw $KEY_NUMBER_COUNT, %cx
    jae entered
    pushw %bx
    movw %cx, %bx
    shlw %bx
    movw %ax, macro_keys(%bx)
    popw %bx
    incw key_entries
entered:   // in: nothing
    ret
