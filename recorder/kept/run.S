// Running the program and what follows it: the 4B00h request, the hook
// taken out of the way (or left passing every key on when a program sits
// above it), RECORD's own INT 23h and 24h handlers from then on (so the
// program's Ctrl-C and critical errors stay the program's, and DOS puts
// both back from RECORD's PSP when RECORD ends), then the source written,
// asking for another name for as long as writing fails, and the summary.
#include "record.inc"

    .code16
    .arch i8086

    .section .kept.variables, "aw"
run_error:      .word 0         // DOS's error code when the program did not run
macros_written: .word 0

    .section .kept.stack, "aw"
    .globl stack_top
    .skip RECORD_STACK_BYTES
stack_top:

    .section .text.run_program, "ax"
    // DOS before 3.0 gives back no stack, so the stack is set afresh
    // afterwards; nothing on it is needed again.
    .globl run_program
run_program:                    // in: DS = ES = SS = CS, the hook in place, the execute block made; out: does not return
    movw $execute_block, %bx
    movw $program_name, %dx
    dos_execute
after_execute:                  // in: CF the load failed, AX DOS's error code; nothing else is known; out: does not return
    cli
    movw %cs, %bx
    movw %bx, %ss
    movw $stack_top, %sp
    sti
    movw %bx, %ds
    movw %bx, %es
    cld
    jc run_failed
    xorw %ax, %ax
run_failed:                     // in: AX 0 after a run, else DOS's error code
    movw %ax, run_error
    // a macro still open is closed; from here on every request passes
    cli
    cmpb $MODE_RECORDING, hook_mode
    jne recording_closed
    call close_macro
recording_closed:               // in: IF clear, the recording closed
    movb $MODE_DETACHED, hook_mode
    movw hook_buffer_at, %ax
    movw %ax, recording_end
    call remove_hook
    call own_handlers
    sti
    cmpb $0, detached
    je not_detached
    movw $text_detached, %dx
    call print_text
not_detached:                   // in: the hook's place said
    cmpw $0, run_error
    je program_ran
    movw $text_cannot_run, %dx
    call print_text
    movw $program_name, %si
    call print_name
    movw $text_quote_end, %dx
    call print_text
program_ran:                    // in: the program's end said
    call start_defined_keys
    movb $0, writer_mode
    call write_macros
    movw %ax, macros_written    // the defined keys change no count
    testw %ax, %ax
    jnz write_the_source
    call print_nothing_recorded
    movb $0, %al
    cmpw $0, run_error
    je nothing_ends
    movb $1, %al
nothing_ends:                   // in: AL the exit code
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
    movb $1, %al
    jmp end_record
copy_left:                      // in: the complete copy could not take the source's name
    movw $text_left_in, %dx
    call print_text
    movw $temporary_name, %si
    call print_name
    movw $text_quote_end, %dx
    call print_text
    movb $1, %al
    jmp end_record
source_written:                 // in: the source written
    movw macros_written, %ax
    call print_summary
    movb $0, %al
    jmp end_record

    // The vector back to the hook's previous handler when it is still the
    // hook's; else a program installed itself above the hook and stays
    // there: the hook then passes every request on and RECORD stays.
remove_hook:                    // in: IF clear; out: the vector given back, or detached set; uses: AX DX
    pushw %ds
    xorw %ax, %ax
    movw %ax, %ds
    vector_unhook KEYBOARD_VECTOR, $record_hook, %cs:hook_previous, , %dx
    popw %ds
    je hook_removed
    movb $1, detached
hook_removed:                   // in: detached set
    ret

own_handlers:                   // in: IF clear; out: INT 23h and 24h to RECORD's own; uses: AX
    pushw %ds
    xorw %ax, %ax
    movw %ax, %ds
    vector_point CTRL_C_VECTOR, $ignore_ctrl_c
    vector_point CRITICAL_VECTOR, $critical_error
    popw %ds
    ret

    .section .text.own_handlers, "ax"
ignore_ctrl_c:                  // in: any registers; out: the recording in memory outlives Ctrl-C, DOS goes on; stack: DOS's frame
    iretw

    // AH bit 3 set when DOS allows the answer fail (3.1 and later). DOS 2
    // and 3.0 offer no fail: the answer is ignore, and the flag tells the
    // writer that the request did not do its work.
critical_error:                 // in: AH and DI as DOS passes them; out: AL the answer; stack: DOS's frame
    movb $1, %cs:critical_seen
    movb $3, %al
    testb $0x08, %ah
    jnz answer_chosen
    movb $0, %al
answer_chosen:                  // in: AL the answer; stack: DOS's frame
    iretw
