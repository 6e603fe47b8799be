// Start-up from the memory shrink on: the data block, the key map, the
// hooks, then the program or staying resident. Runs inside the kept part;
// the early start-up (player/early/) jumps here with its frames dropped.
#include "common/data_file_layout.h"
#include "player/resident/resident_layout.h"
#include "player/resident/message_numbers.h"
#include "dos/requests.inc"

#define KEYBOARD_VECTOR (0x16 * 4)
#define CTRL_C_VECTOR (0x23 * 4)
#define CRITICAL_VECTOR (0x24 * 4)
#define DATA_FILE_NAME 0x82     // in the rewritten command tail

    .code16
    .arch i8086
    .section .text.continue_startup, "ax"
    .globl continue_startup
continue_startup:               // BX: the data file's handle; SI: its size (odd, 3 to 65,535); DS = ES = SS = the player's segment, DF clear
    pushw %bx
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
    movw %ax, %es
    leaw -3(%si), %ax
    movw %ax, %es:BLOCK_LENGTH
    pushw %ds
    popw %es
    popw %bx
    // options byte into the state, the rest into the block from its byte 2
    dos_move_pointer 0, 0
    jc load_failure
    dos_read , $1, $STATE(OPTIONS)
    jc load_failure
    leaw -1(%si), %cx
    movw $BLOCK_TOGGLE, %dx
    movw STATE(DATA_SEGMENT), %ds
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
    xorw %ax, %ax
    movw %ax, %es
    cli
    movw %es:KEYBOARD_VECTOR, %ax
    movw %ax, STATE(PREVIOUS_KEYBOARD)
    movw %es:KEYBOARD_VECTOR+2, %ax
    movw %ax, STATE(PREVIOUS_KEYBOARD)+2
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
    call report
    jmp release_and_end
hook:                           // interrupts off; PREVIOUS_KEYBOARD holds the 16h vector
    xorw %ax, %ax
    movw %ax, %es
    movw %es:CRITICAL_VECTOR, %ax
    movw %ax, STATE(PREVIOUS_CRITICAL)
    movw %es:CRITICAL_VECTOR+2, %ax
    movw %ax, STATE(PREVIOUS_CRITICAL)+2
    movw $keyboard_filter, %es:KEYBOARD_VECTOR
    movw %cs, %es:KEYBOARD_VECTOR+2
    movw $unload_entry, %es:CTRL_C_VECTOR
    movw %cs, %es:CTRL_C_VECTOR+2
    movw $critical_error_wrapper, %es:CRITICAL_VECTOR
    movw %cs, %es:CRITICAL_VECTOR+2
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

memory_failure:                 // AX: DOS's error code
    call memory_error
    jmp plain_end

load_failure:                   // AX: DOS's error code; DS = the player's segment
    movw $DATA_FILE_NAME, %si
    call file_error
    jmp release_and_end

    // The key map: the toggle key's scan code and that of every word the
    // lookup would compare, met exactly as the lookup meets them (bounded
    // by the length word, so a region without its final 0 word ends it).
build_key_map:                  // DS = ES = the player's segment, the block loaded; AX BX CX DX SI change
    pushw %ds
    movw STATE(DATA_SEGMENT), %ds
    movb BLOCK_TOGGLE+1, %al
    call mark_scan_code
    movw BLOCK_LENGTH, %cx
    shrw %cx                    // words in the declaration region
    movw $BLOCK_REGION, %si
    jmp next_declaration
pass_declaration:               // SI: a word to pass; CX: words left (not 0)
    lodsw
    testw %ax, %ax
    loopnz pass_declaration
next_declaration:               // SI: a declaration's first word; CX: words left
    jcxz key_map_done
    movb 1(%si), %al
    call mark_scan_code
    jmp pass_declaration
key_map_done:
    popw %ds
    ret

mark_scan_code:                 // AL: a scan code -> its bit set in the map; BX DX change
    movb %al, %bl
    movb %cl, %dh
    movb $3, %cl
    shrb %cl, %bl
    xorb %bh, %bh
    movb %al, %cl
    movb $1, %dl
    rolb %cl, %dl               // by the scan code: a rotation repeats every 8
    orb %dl, %cs:STATE(KEY_MAP)(%bx)
    movb %dh, %cl
    ret
