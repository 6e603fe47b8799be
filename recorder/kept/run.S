// Running the program and what follows it: the 4B00h request, the hook
// taken out of the way (or left passing every key on when a program sits
// above it), then the source written, asking for another name for as long
// as writing fails (and standard input has answers), and the summary.
#include "record.inc"
#include "dos/own_stack.inc"

    .code16
    .arch i8086

    .section .kept.variables, "aw"
run_failed:     .byte 0         // 1 when the program could not be run, else 0
macros_written: .word 0
filled:         .byte 0         // the buffer filled while the program ran

    .section .kept.stack, "aw"
    .globl stack_top
    .skip RECORD_STACK_BYTES
stack_top:

    .section .text.run_program, "ax"
    // DOS before 3.0 gives back no stack, so the stack is set afresh
    // afterwards; nothing on it is needed again.
    .globl run_program, after_execute
run_program:                    // in: DS = ES = SS = CS, the hook in place, the execute block made; out: does not return
    movw $execute_block, %bx
    movw $program_name, %dx
    dos_execute
after_execute:                  // in: CF the load failed, AX DOS's error code; nothing else is known; out: does not return
    own_stack stack_top, %bx
    movw %bx, %ds
    movw %bx, %es
    cld
    movb $0, %al
    adcb %al, %al
    movb %al, run_failed
    // a macro still open is closed; from here on every request passes
    cli
    cmpb $MODE_RECORDING, hook_mode
    jne recording_closed
    call close_macro
recording_closed:               // in: IF clear, the recording closed
    cmpb $MODE_FULL, hook_mode
    jne filled_noted
    movb $1, filled
filled_noted:                   // in: filled set
    movb $MODE_DETACHED, hook_mode
    movw hook_buffer_at, %ax
    movw %ax, recording_end
    call take_hook_out          // a program above the hook keeps it passing every request on
    je not_detached
    movb $1, detached
    movw $text_detached, %dx
    call print_text
not_detached:                   // in: the hook's place said
    cmpb $0, run_failed
    je program_ran
    movw $text_cannot_run, %dx
    movw $program_name, %si
    call print_named_line
program_ran:                    // in: the program's end said
    call start_defined_keys
    movb $0, writer_mode
    call write_macros
    movw %ax, macros_written    // the defined keys change no count
    testw %ax, %ax
    jnz write_the_source
    call print_nothing_recorded
    call print_if_filled
    movb run_failed, %al
    jmp end_record
write_the_source:               // in: some macro to write
    call write_source
    cmpb $FAILURE_NONE, %al
    je source_written
    pushw %ax
    call report_failure
    popw %ax
    cmpb $FAILURE_RENAME, %al
    je copy_left
    call ask_other_name
    jnc write_the_source
    jmp record_failed
copy_left:                      // in: the complete copy could not take the source's name
    movw $text_left_in, %dx
    movw $temporary_name, %si
    call print_named_line
record_failed:                  // in: the recording is given up or left in the copy
    movb $1, %al
    jmp end_record
source_written:                 // in: the source written
    movw macros_written, %ax
    call print_summary
    call print_if_filled
    movb $0, %al
    jmp end_record

print_if_filled:                // in: filled; out: that the room filled printed when it did; uses: AX BX CX DX DI
    cmpb $0, filled
    je room_not_filled
    movw $text_room_filled, %dx
    call print_text
    movw $HOOK_BUFFER_WORDS, %ax
    call print_decimal
    movw $text_room_filled_rest, %dx
    jmp print_text
room_not_filled:                // in: the room did not fill
    ret
