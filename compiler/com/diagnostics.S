// The report blocks, the error counter and the failure flag, and the
// printers for numbers and names: the assembly of compiler/diagnostics.cpp.
// An error is found and counted (set_error) by one routine and reported by
// its caller; the catalogue and its forms come from the C++ core.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.zeroed, "aw", @nobits
    .globl error_count, failed
error:          .byte 0     // the error number in effect
internal_check: .byte 0     // the argument of the internal error
failed:         .byte 0     // set by every report, never cleared
error_count:    .word 0     // wraps

    .section .bss.buffers, "aw", @nobits
decimal_text:   .skip 7     // "65,535" at most
decimal_end:    .skip 1     // its "$"

    .section .text.diagnostics, "ax"

    .globl set_error
set_error:   // in: AL the error number; out: it is in effect and counted
    movb %al, error
    incw error_count
    ret

    .globl set_internal_error
set_internal_error:   // in: AL the internal check number; out: error 15 in effect and counted; uses: AL
    movb %al, internal_check
    movb $ERROR_INTERNAL, %al
    jmp set_error

    .globl report_error
report_error:   // in: AL the error number, BP the file name (file errors only); out: the error set, counted and reported; uses: AX BX CX DX
    call set_error
    // on into report
    .globl report
report:   // in: BP the file name (file errors only); out: the block of the error in effect printed, the failure flag set; uses: AX BX CX DX
    pushw %si
    pushw %di
    movb error, %bl
    movw $catalogue, %di
    movb $'$', %al
    movw $0xFFFF, %cx
report_walk:   // in: DI at an entry's form byte, BL the entries still to pass; stack: DI SI
    decb %bl
    js report_entry
    incw %di
    repne scasb
    jmp report_walk
report_entry:   // in: DI at the form byte of the error's entry; stack: DI SI
    movb (%di), %bl
    pushw %bx                   // a nested report changes the error in effect: keep the form
    movb $1, failed
    leaw 1(%di), %dx
    call print_text
    popw %bx
    pushw %bx
    testb $FORM_LINE_END, %bl
    jz report_text
    call print_line_break
report_text:   // in: stack: the form, DI SI
    popw %bx
    pushw %bx
    testb $FORM_BRACED_TEXT, %bl
    jz report_macro
    movw $expression_text, %si
    call print_braced
report_macro:   // in: stack: the form, DI SI
    popw %bx
    pushw %bx
    testb $FORM_BRACED_MACRO, %bl
    jz report_file
    movw $macro_key_name, %si
    call print_braced
report_file:   // in: stack: the form, DI SI
    popw %bx
    pushw %bx
    testb $FORM_QUOTED_FILE, %bl
    jz report_line
    movw %bp, %si
    movw $('"' << 8) | '"', %ax
    call print_wrapped
report_line:   // in: stack: the form, DI SI
    popw %bx
    pushw %bx
    testb $FORM_LINE, %bl
    jz report_offset
    movw $text_occurred_on_line, %dx
    call print_text
    movw line, %ax
    call print_decimal
    call print_line_break
report_offset:   // in: stack: the form, DI SI
    popw %bx
    pushw %bx
    testb $FORM_OFFSET, %bl
    jz report_cancelled
    movb internal_check, %al
    xorb %ah, %ah
    call print_decimal
    call print_line_break
    call print_line_break
report_cancelled:   // in: stack: the form, DI SI
    popw %bx
    testb $FORM_CANCELLED, %bl
    jz report_end
    movw $text_compile_cancelled, %dx
    call print_text
report_end:   // in: stack: DI SI
    call print_line_break
    popw %di
    popw %si
    ret

print_braced:   // in: SI the name; out: "{", the name, "}" and CR LF printed; uses: AX BX CX DX SI DI
    movw $('}' << 8) | '{', %ax
    // on into print_wrapped
print_wrapped:   // in: SI the name, AL the opening mark, AH the closing one; out: the name between them and CR LF; uses: AX BX CX DX SI DI
    pushw %ax
    call print_char_al
    call print_name
    popw %ax
    pushf
    movb %ah, %al
    call print_char_al
    call print_line_break
    popf
    jnc print_wrapped_done
    // The name could not be printed: its internal-error block follows on
    // the next line, then the caller's block goes on.
    jmp report
print_wrapped_done:   // in: nothing
    ret

print_name:   // in: SI the name; out: CF set (error 15 set and counted, nothing printed) when its zero byte is not among its first 128; uses: AX CX DX DI
    movw %si, %di
    movw $QUOTED_NAME_LIMIT, %cx
    xorb %al, %al
    repne scasb
    jne print_name_unterminated
    // The print-text service stops at "$": lend it the zero's place.
    decw %di
    movb $'$', (%di)
    movw %si, %dx
    call print_text
    movb $0, (%di)
    clc
    ret
print_name_unterminated:   // in: nothing
    movb $CHECK_PRINTED_NAME, %al
    call set_internal_error
    stc
    ret

    .globl print_decimal
print_decimal:   // in: AX the number; out: it printed in decimal, a comma before its last three digits; uses: AX BX CX DX DI
    decimal_text_at decimal_end
    // on into print_text

    .globl print_text
print_text:   // in: DX a "$"-terminated text; out: it printed; uses: AX
    dos_print_string
    ret

    .globl print_line_break
print_line_break:   // in: nothing; out: CR LF printed; uses: AX DX
    movw $text_line_break, %dx
    jmp print_text

print_char_al:   // in: AL a character; out: it printed; uses: AX DX
    movb %al, %dl
    dos_print_char
    ret
