// Start-up from the memory shrink on: the data block, the key map, the
// hooks, then the program or staying resident. Runs inside the kept part;
// the early start-up (player/early/) jumps here with its frames dropped.
#include "common/data_file_layout.h"
#include "player/resident/resident_layout.h"
#include "player/resident/key_map.inc"
#include "player/resident/message_numbers.h"
#include "dos/requests.inc"
#include "dos/pc.inc"
#include "dos/vectors.inc"

    .code16
    .arch i8086
    .section .text.continue_startup, "ax"
    .globl continue_startup
continue_startup:               // in: SI the data file's size (odd, 3 to 65,535), DS = ES = SS = the player's segment, DF clear; out: does not return; stack: the data file's handle, one word
    // the player's own block (ES) shrinks to the kept part
    dos_resize $shrink_paragraphs
    jc memory_failure
    // an odd size is never a multiple of 16: size / 16 + 1 (no wrap near 64 KB)
    movw %si, %bx
    movb $4, %cl
    shrw %cl, %bx
    incw %bx
    dos_allocate
    jc memory_failure
    movw %ax, STATE(DATA_SEGMENT)
    popw %bx
    // options byte into the state, the rest into the block from its byte 2
    dos_move_pointer 0, 0
    jc load_failure
    dos_read , $1, $STATE(OPTIONS)
    jc load_failure
    leaw -1(%si), %cx
    movw $BLOCK_TOGGLE, %dx
    movw STATE(DATA_SEGMENT), %ds
    leaw -3(%si), %ax
    movw %ax, BLOCK_LENGTH
    dos_read
    pushw %cs
    popw %ds
    jc load_failure
    dos_close
    jc load_failure
    movb STATE(SWITCHES), %al
    orb %al, STATE(OPTIONS)
    call build_key_map

    // From reading the keyboard vector to hooking all three, nothing may
    // slip in between: no interrupts.
    cli
    xorw %ax, %ax
    movw %ax, %ds               // the vector table, to the state (ES)
    vector_copy KEYBOARD_VECTOR, STATE(PREVIOUS_KEYBOARD)
    vector_copy CRITICAL_VECTOR, STATE(PREVIOUS_CRITICAL)
    pushw %cs
    popw %ds
    // already installed? Only with {BREAK}={ON} or when staying resident
    movb STATE(OPTIONS), %al
    andb $DATA_FILE_OPTION_BREAK_OFF | DATA_FILE_OPTION_STAY_RESIDENT, %al
    cmpb $DATA_FILE_OPTION_BREAK_OFF, %al
    je hook
    // The most recent keyboard hook is a working copy of this player when
    // the bytes it points at match this copy's filter code stretch and that
    // copy is not detached; its state flags lie at the same offset.
    lesw STATE(PREVIOUS_KEYBOARD), %di
    movw $filter_stretch_start, %si
    movw $filter_stretch_length, %cx
    repe cmpsb
    jne hook
    testb $FLAG_DETACHED, %es:STATE(STATE_FLAGS)
    jnz hook
    sti
    pushw %ds
    popw %es
    movb $message_already_installed, %al
    // on into report_and_end
    .globl report_and_end
report_and_end:                 // in: AL a message without a name, the data block released if held; out: does not return
    call report
    jmp release_and_end
hook:                           // in: the previous handlers saved, interrupts off; out: does not return
    xorw %ax, %ax
    movw %ax, %es
    movw $KEYBOARD_VECTOR, %di
    movw $keyboard_filter, %ax
    call store_far
    movw $CTRL_C_VECTOR, %di    // ORDER: 24h's entry follows 23h's
    movw $unload_entry, %ax
    call store_far
    movw $critical_error_wrapper, %ax
    call store_far
    sti
    pushw %ds
    popw %es
    testb $DATA_FILE_OPTION_STAY_RESIDENT, STATE(OPTIONS)
    jz run_program
    call release_environment
    jnc stay_resident
    // The data block stays allocated to the player on its own: asking 31h
    // to keep a size that spans it would grow the block over the data
    // block's own arena header (DOSBox then corrupts its chain).
    call memory_error
    jmp unload_sequence

memory_failure:                 // in: AX DOS's error code; out: does not return
    call memory_error
    jmp plain_end

    .globl load_failure
load_failure:                   // in: AX DOS's error code from a data file request, the data block released if held; out: does not return
    movw $DATA_FILE_NAME, %si
    call file_error
    jmp release_and_end

    // The key map: the toggle key's scan code and that of every word the
    // lookup would compare, met exactly as the lookup meets them (bounded
    // by the length word, so a region without its final 0 word ends it).
build_key_map:                  // in: DS = ES = the player's segment, the block loaded; uses: AX BX CX SI
    pushw %ds
    movw STATE(DATA_SEGMENT), %ds
    movb BLOCK_TOGGLE+1, %al
    call mark_scan_code
    movw BLOCK_LENGTH, %cx
    shrw %cx                    // words in the declaration region
    movw $BLOCK_REGION, %si
    jmp next_declaration
pass_declaration:               // in: SI a word to pass, CX words left (not 0); stack: DS, the return address
    lodsw
    testw %ax, %ax
    loopnz pass_declaration
next_declaration:               // in: SI a declaration's first word, CX words left; stack: DS, the return address
    jcxz key_map_done
    movb 1(%si), %al
    call mark_scan_code
    jmp pass_declaration
key_map_done:                   // in: the map holds every first word met; stack: DS, the return address
    popw %ds
    ret

mark_scan_code:                 // in: AL a scan code; out: its bit set in the map, as the filter tests it; uses: AH BX
    pushw %cx
    movb %al, %ah
    key_map_bit
    orb %ch, %cs:STATE(KEY_MAP)(%bx)
    popw %cx
    ret

    // AX: an offset in the player's segment -> stored at ES:DI with the
    // segment after it (a far address); DI moves on past it.
    .globl store_far
store_far:                      // in: AX the offset, ES:DI the cell, DF clear; out: DI past the cell; uses: AX
    stosw
    movw %cs, %ax
    stosw
    ret
