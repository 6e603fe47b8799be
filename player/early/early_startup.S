// Start-up steps that run before the memory shrink: banner, version test,
// command line (the program name and child tail included), opening and
// sizing the data file. This code lies beyond the kept part, where the
// data block may later overwrite it.
#include "common/data_file_layout.h"
#include "player/resident/resident_layout.h"
#include "player/resident/message_numbers.h"
#include "dos/requests.inc"
#include "dos/own_stack.inc"


    .code16
    .arch i8086
    .section .early.text.startup, "ax"
    // DOS starts a .COM with CS = DS = ES = SS = its PSP. The stack moves
    // first into the kept part, just below the resident state.
    .globl _start
_start:                         // in: any processor from the 8086 on, DS = ES = SS = CS; out: does not return
    own_stack stack_top
    cld
    movw $banner, %dx
    call print_text
    dos_get_version
    cmpb $2, %al
    jae version_ok
    movb $message_invalid_dos_version, %al
    call report
    dos1_terminate              // no 4Ch before DOS 2

version_ok:                     // in: DOS 2 or later, DS = ES = SS = the player's segment, DF clear
    movb $PLAYBACK_FUNCTIONS, STATE(PLAYBACK_MASK)
    call rewrite_tail           // BX: the second word
    jz bad_parameters
    movb $'e', %al
    call is_switch
    jne program_word
    movw $(ENHANCED_PLAYBACK << 8 | ENHANCED_FUNCTIONS), STATE(ENHANCED)  // ORDER: the mask follows
    call next_word              // the word after the switch stands in for the second
    jz bad_parameters
program_word:                   // in: BX the program name's (or the resident switch's) position
    movw %bx, STATE(PROGRAM_NAME)
    dos_open 0, $DATA_FILE_NAME
    jc data_file_error
    xchgw %ax, %bx              // BX: the handle
    dos_move_pointer 2, 0       // the size: the end's position
    jc data_file_error
    testw %dx, %dx
    jnz too_big
    movw %ax, %si
    shrw %ax                    // CF: an odd size; ZF: 1 byte
    jnc invalid
    jz invalid
    pushw %bx                   // the handle, for the steps after the shrink
    pushw %si
    // The program name and the child command tail, and the request that
    // runs the program, are made here: nothing after the shrink needs the
    // tail's words again, and this code need not stay resident.
    movw STATE(PROGRAM_NAME), %bx
    movb $'d', %al
    call is_switch
    jne execution_mode
    movb $DATA_FILE_OPTION_STAY_RESIDENT, STATE(SWITCHES)
execution_mode:                 // in: SWITCHES set; stack: the data file's handle and size
    call split_program          // BX: the child tail
    movw $STATE(EXECUTE_BLOCK), %di
    movw PSP_ENVIRONMENT, %ax
    stosw
    xchgw %ax, %bx
    call store_far
    movw $PSP_FCB1, %ax
    call store_far
    movw $PSP_FCB2, %ax
    call store_far
    popw %si                    // the size
    jmp continue_startup

data_file_error:                // in: AX DOS's error code, no data block held yet
    jmp load_failure
too_big:                        // in: a size of 64 KB or more
    movb $message_data_file_too_big, %al
    jmp early_failure
invalid:                        // in: an even size, or 1
    movb $message_data_file_invalid, %al
    jmp early_failure
bad_parameters:                 // in: the line lacks two words
    movb $message_bad_parameters, %al
early_failure:                  // in: AL the message, no data block held yet
    jmp report_and_end

    // The texts of the messages in player/messages.def that only the
    // early start-up raises: they lie beyond the kept part. ";" ends a
    // statement where the preprocessor puts several on one line.
    .section .early.rodata.messages, "a"
#define PLAYER_MESSAGE(name, part, names_a_file, text) PLAYER_MESSAGE_##part(name, text)
#define PLAYER_MESSAGE_kept(name, text)
#define PLAYER_MESSAGE_early(name, text) .globl player_message_##name; player_message_##name: .ascii text, "$";
#include "player/messages.def"
#undef PLAYER_MESSAGE
