// The two file names: from the command tail, or asked for at the prompts,
// then formed with their default extensions; the assembly of
// compiler/driver.cpp's obtain_names and compiler/driver_command_tail.cpp.
// Blanks alone separate words; the tail's first character is the separator
// after the program's name.
#include "com.inc"

    .code16
    .arch i8086

    .section .bss.buffers, "aw", @nobits
    .globl source_name, data_name
source_name:    .skip NAME_ROOM
data_name:      .skip NAME_ROOM
tail:           .skip 128   // the command tail being read, without its length byte
next_tail:      .skip 128   // the one the data-file prompt forms
typed:          .skip 2 + 128   // line input: room, count, characters, CR
source_text:    .word 0
data_text:      .word 0
source_length:  .byte 0
data_length:    .byte 0

    .section .text.names, "ax"

    .globl obtain_names
obtain_names:   // in: nothing; out: source_name and data_name formed; uses: AX BX CX DX SI DI BP
    movb PSP_TAIL_LENGTH, %cl
    xorb %ch, %ch
    movw $PSP_TAIL_TEXT, %si
    movw $tail, %di
    pushw %cx
    rep movsb
    popw %cx
    call read_tail
    jnc names_read
source_prompt:   // in: nothing
    dos_print_string $text_source_prompt
    movb $SOURCE_PROMPT_ROOM, %al
    call read_line
    jz source_prompt
    dos_print_string $text_prompt_echo
    movw $typed + 2, source_text
    movb %cl, source_length
data_prompt:   // in: the source text
    movb source_length, %cl
    xorb %ch, %ch
    cmpb $TAIL_ROOM, %cl
    jb data_prompt_fits
    movb $ERROR_COMMAND_LINE, %al
    jmp fatal
data_prompt_fits:   // in: CX the source text's length n
    // The new tail: a separator, the source text, a blank, the line.
    movw $next_tail, %di
    movb $BLANK, %al
    stosb
    movw source_text, %si
    pushw %cx
    rep movsb
    popw %cx
    stosb
    movw %di, %bp               // BP: where the line goes
    // The default: the source text before its first ".", cut to 125 - n.
    movw source_text, %si
    movw %cx, %bx
    movb $'.', %al
    movw %si, %di
    jcxz default_found
    repne scasb
    jne default_found_whole
    decw %di
default_found_whole:   // in: DI past the default
default_found:   // in: DI past the default
    movw %di, %cx
    subw %si, %cx
    movw $TAIL_ROOM + 1, %ax
    subw %bx, %ax
    cmpw %ax, %cx
    jbe default_cut
    movw %ax, %cx
default_cut:   // in: CX the default's length, SI the source text, BP the line's place, BX n
    movw %bp, %di
    pushw %cx
    rep movsb
    popw %cx
    pushw %bx
    pushw %cx
    dos_print_string $text_data_prompt_start
    popw %cx
    pushw %cx
    movw %bp, %si
    jcxz default_shown
default_print:   // in: SI the default's next character, CX the characters left
    lodsb
    dos_print_char %al
    loop default_print
default_shown:   // in: stack: the default's length, n
    dos_print_string $text_data_prompt_end
    popw %bx                    // the default's length
    popw %ax                    // n
    pushw %ax
    negb %al
    addb $TAIL_ROOM, %al
    call read_line
    pushw %cx
    dos_print_string $text_data_prompt_echo
    popw %cx
    jcxz data_default
    movw $typed + 2, %si
    movw %bp, %di
    pushw %cx
    rep movsb
    popw %cx
    jmp data_line
data_default:   // in: BX the default's length
    movw %bx, %cx
data_line:   // in: CX the line's length m; stack: n
    popw %ax
    addw %ax, %cx
    incw %cx
    incw %cx
    movw $next_tail, %si
    movw $tail, %di
    pushw %cx
    rep movsb
    popw %cx
    call read_tail
    jc source_prompt
names_read:   // in: ZF set when the data text is empty
    jz data_prompt
    movw $source_name, %di
    movw source_text, %si
    movb source_length, %cl
    movw $source_extension, %bx
    call form_file_name
    movw $data_name, %di
    movw data_text, %si
    movb data_length, %cl
    movw $data_extension, %bx
    // on into form_file_name
form_file_name:   // in: DI the name's room, SI the text, CL its length, BX the extension; out: the name zero-terminated, the extension added when the text holds no "."; uses: AX CX SI DI
    xorb %ch, %ch
    form_file_name_from_text

read_line:   // in: AL the characters the line may hold; out: CX the characters typed, ZF set when none; uses: AX DX
    incb %al
    movb %al, typed
    dos_line_input $typed
    movb typed + 1, %cl
    xorb %ch, %ch
    testw %cx, %cx
    ret

read_tail:   // in: CX the tail's length (the tail at `tail`); out: CF set when it holds no source text, else the source and data texts set and ZF set when the data text is empty; uses: AX BX SI
    cmpw $2, %cx
    jb read_tail_no_source
    movw $tail, %bx
    addw %cx, %bx               // BX: the tail's end
    movw $tail + 1, %si
    call skip_blanks
    cmpw %bx, %si
    je read_tail_no_source
    movw %si, source_text
read_tail_word:   // in: SI in the source text
    cmpw %bx, %si
    jae read_tail_word_end
    cmpb $BLANK, (%si)
    je read_tail_word_end
    incw %si
    jmp read_tail_word
read_tail_word_end:   // in: SI past the source text
    movw %si, %ax
    subw source_text, %ax
    movb %al, source_length
    // Everything after the first blank is the data text, a third word included.
    call skip_blanks
    movw %si, data_text
read_tail_trim:   // in: BX the data text's end so far
    cmpw %si, %bx
    jbe read_tail_trimmed
    cmpb $BLANK, -1(%bx)
    jne read_tail_trimmed
    decw %bx
    jmp read_tail_trim
read_tail_trimmed:   // in: BX the data text's end
    movw %bx, %ax
    subw %si, %ax
    movb %al, data_length
    testb %al, %al
    ret
read_tail_no_source:   // in: nothing
    stc
    ret

skip_blanks:   // in: SI a place, BX the tail's end; out: SI at the first character after it that is no blank, or BX
    cmpw %bx, %si
    jae skip_blanks_done
    cmpb $BLANK, (%si)
    jne skip_blanks_done
    incw %si
    jmp skip_blanks
skip_blanks_done:   // in: nothing
    ret
