// RECORD's start-up, from its first byte to the 4B00h request: the stack
// moved into the kept part, DOS 1 refused, RECORD's INT 23h and 24h
// handlers in place, the command tail, the program to run (found before
// anything says "Recording.") and its tail, the memory block shrunk to the
// kept part and the key buffer, the learn key said, the hook put in place. This code lies where the key
// buffer and the state after the run lie, and never runs again.
#include "record.inc"
#include "dos/own_stack.inc"

    .code16
    .arch i8086

    // At 100h: the start-up lies at the end of the image.
    .section .record.jump, "ax"
    jmp _start

    .section .early.bss, "aw", @nobits
    .globl program_name, execute_block
program_name:   .skip FILE_NAME_ROOM
program_tail:   .skip 128       // its length, the text, CR
execute_block:  .skip 14        // environment, tail, two file control blocks

    .section .early.rodata.blank_fcb, "a"
    // A file control block with no name: the program's FCBs are not parsed.
blank_fcb:      .byte 0
    .ascii "           "
    .byte 0, 0, 0, 0

    .section .early.rodata.tail_refusals, "a"
    // What a tail that runs nothing gets, by its TAIL_... from TAIL_USAGE on.
tail_refusals:
    .word text_usage, text_bad_switch, text_bad_learn_key, text_repeated_learn_key, text_no_source

    .section .early.text.startup, "ax"
    // DOS starts a .COM with CS = DS = ES = SS = its PSP.
    .globl _start
_start:                         // in: any processor from the 8086 on, DS = ES = SS = CS; out: does not return
    own_stack stack_top
    cld
    // the start-up's variables lie beyond the file: they start at zero
    movw $early_variables_start, %di
    movw $early_variables_size, %cx
    xorb %al, %al
    rep stosb
    dos_get_version
    cmpb $2, %al
    jae dos_2_or_later
    movw $text_invalid_dos_version, %dx   // as MACRO.COM says it
    call print_text
    dos1_terminate              // no 4Ch before DOS 2
dos_2_or_later:                 // in: DS = ES = SS = CS, the stack RECORD's
    // from here to the end a break or a disk's question in RECORD's own
    // requests leaves the recording (and the hook's removal) to RECORD; the
    // INT 24h handler found stays for the program's
    cli
    xorw %ax, %ax
    movw %ax, %ds
    vector_point CTRL_C_VECTOR, $record_ctrl_c
    vector_hook CRITICAL_VECTOR, $record_critical, %cs:critical_previous
    pushw %cs
    popw %ds
    sti
    call read_record_tail
    cmpb $TAIL_RUN, %al
    je tail_read
    xorb %ah, %ah
    xchgw %ax, %bx
    movw tail_refusals - TAIL_USAGE(%bx), %dx
    cmpb $TAIL_USAGE, %bl
    jne refused
    call print_text
    dos_terminate 0
tail_read:                      // in: the tail's texts known
    movw $source_name, %di
    movw tail_source, %si
    movb tail_source_length, %cl
    xorb %ch, %ch
    movw $source_extension, %bx
    call form_file_name
    movw $source_name, %si
    call to_dos_name
    call name_program
    jnc program_named
    movw $text_no_comspec, %dx
    jmp refused
program_named:                  // in: program_name and the execute block made
    // nothing says "Recording." of a program that is not there (a load
    // that fails later, for memory say, still says it first); its
    // attributes tell that the file is there and is no directory
    movb $0, critical_seen
    dos_get_attributes $program_name
    jc no_such_program
    testb $DIRECTORY_ATTRIBUTE, %cl
    jnz no_such_program
    cmpb $0, critical_seen
    je program_found
no_such_program:                // in: the program is not there to run
    movw $text_cannot_run, %dx
    movw $program_name, %si
    call print_named_line
    movw $text_nothing, %dx
    jmp refused
program_found:                  // in: the program's file is there
    // the program gets all memory but RECORD's kept part and key buffer
    dos_resize $record_paragraphs
    jnc block_shrunk
    movw $text_no_memory, %dx
refused:                        // in: DX the refusal's text; out: does not return
    call print_text
    dos_terminate 1
block_shrunk:                   // in: the block ends with the key buffer
    movw $text_learn_key, %dx
    call print_text
    movw hook_learn_key, %ax
    call print_key
    movw $text_learn_rest, %dx
    call print_text
    cli
    xorw %ax, %ax
    movw %ax, %ds
    vector_hook KEYBOARD_VECTOR, $record_hook, %cs:hook_previous
    pushw %cs
    popw %ds
    sti
    jmp run_program

    // The program's name (the tail's, or the shell's from COMSPEC), its
    // tail, and the execute block that runs it.
name_program:                   // in: the tail's texts; out: CF set when there is no program to run, else program_name (as DOS names it) and execute_block made; uses: AX BX CX DX SI DI
    movb tail_program_length, %cl
    xorb %ch, %ch
    jcxz name_the_shell
    movw tail_program, %si
    movw $program_name, %di
    rep movsb
    movb $0, (%di)
    jmp program_tail_made
name_the_shell:                 // in: no program named
    call comspec
    jc no_program
program_tail_made:              // in: program_name made
    movw $program_name, %si
    call to_dos_name
    movw $program_tail, %di
    movb tail_arguments_length, %al
    stosb
    movb %al, %cl
    xorb %ch, %ch
    movw tail_arguments, %si
    rep movsb
    movb $CR, %al
    stosb
    movw $execute_block, %di
    xorw %ax, %ax               // the environment: a copy of RECORD's
    stosw
    movw $program_tail, %ax
    call store_far
    movw $blank_fcb, %ax
    call store_far
    movw $blank_fcb, %ax
    call store_far
    clc
no_program:                     // in: CF the answer
    ret

store_far:                      // in: AX an offset in this segment, DI the place; out: AX and CS stored; uses: AX DI
    stosw
    movw %cs, %ax
    stosw
    ret

    // The environment's entries "NAME=value", one after another, an empty
    // one last; the assembly of recorder/shell_name.cpp.
comspec:                        // in: nothing; out: CF clear and program_name holding COMSPEC's value, CF set when there is none or it is empty; uses: AX BX CX SI DI
    pushw %ds
    movw PSP_ENVIRONMENT, %ds
    xorw %si, %si
environment_entry:              // in: DS the environment, SI an entry; stack: DS, the return address
    cmpw $ENVIRONMENT_LIMIT, %si
    jae no_comspec
    cmpb $0, (%si)
    je no_comspec
    xorw %bx, %bx
entry_name:                     // in: BX the characters of "COMSPEC=" matched; stack: DS, the return address
    movb %cs:comspec_entry(%bx), %al
    testb %al, %al
    jz comspec_found
    leaw (%bx,%si), %di
    cmpw $ENVIRONMENT_LIMIT, %di
    jae other_entry
    cmpb %al, (%di)
    jne other_entry
    incw %bx
    jmp entry_name
other_entry:                    // in: SI an entry that is no COMSPEC; stack: DS, the return address
    cmpw $ENVIRONMENT_LIMIT, %si
    jae entry_passed
    lodsb
    testb %al, %al
    jnz other_entry
    jmp environment_entry
entry_passed:                   // in: SI at the limit
    incw %si
    jmp environment_entry
comspec_found:                  // in: SI + BX the value; stack: DS, the return address
    addw %bx, %si
    movw $program_name, %di
    movw $FILE_NAME_ROOM - 1, %cx
comspec_character:              // in: SI the value's next character, DI its place, CX the room left; stack: DS, the return address
    cmpw $ENVIRONMENT_LIMIT, %si
    jae comspec_copied
    lodsb
    testb %al, %al
    jz comspec_copied
    stosb
    loop comspec_character
comspec_copied:                 // in: DI past the value; stack: DS, the return address
    popw %ds
    movb $0, (%di)
    cmpw $program_name, %di
    je comspec_empty
    clc
    ret
no_comspec:                     // in: the environment ends; stack: DS, the return address
    popw %ds
comspec_empty:                  // in: no value
    stc
    ret
