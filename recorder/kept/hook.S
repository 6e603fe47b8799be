// RECORD's INT 16h hook: watches every read (function 0, and 10h with /E),
// keeps the key words the program receives while a macro is being learnt,
// and swallows the learn key and the key that names a macro. Checks and
// other functions pass on untouched. Plain 8086 code on the caller's stack;
// its state lies in RECORD's own segment, reached through CS (DS = CS while
// a read is watched). The previous handler is called as an interrupt
// (pushf + far call) or jumped to with the caller's frame in place.
#include "record.inc"

    .code16
    .arch i8086
    .section .text.record_hook, "ax"
    .globl record_hook
record_hook:                    // in: AH the function; stack: the caller's frame
    sti
    cmpb $MODE_DETACHED, %cs:hook_mode
    je pass_through
    testb %ah, %ah
    jz watched
    cmpb %ah, %cs:hook_extended // 10h with /E; 0 matches no function here
    je watched
pass_through:                   // in: everything as the caller passed it; stack: the caller's frame
    ljmpw *%cs:hook_previous

watched:                        // in: AH 0 or 10h; stack: the caller's frame
    pushw %ds
    pushw %bx
    pushw %cx
    pushw %cs
    popw %ds
    movb %ah, %cl
next_key:                       // in: CL the function, DS = CS; stack: CX BX DS, the caller's frame
    movb %cl, %ah
    // Its IRET comes back with interrupts off (the handler enables them to
    // wait), so that no read from an interrupt is served between this key
    // and the state it changes.
    cli
    pushfw
    lcallw *hook_previous
    movw %ax, %bx
    cmpb $0x10, %cl
    jne as_function_0
    // a 10h key word in its function-0 form (the rule of
    // player/model/function_0_form.hpp): a grey key's E0h or an F0h as
    // 00h, the keypad's Enter and slash with the main keys' scan codes
    // (words no key gives with scan E0h take the slash's 35h here, as the
    // BIOS's function 0 does, where the rule takes the stretch's forms)
    cmpb $0xE0, %ah
    jne grey_key
    movb $0x35, %ah
    cmpb $0x0D, %al
    je keypad_enter
    cmpb $0x0A, %al
    jne as_function_0
keypad_enter:                   // in: AX the keypad's Enter or Ctrl-Enter, its scan code still to set, BX the key word as read; stack: as at next_key
    movb $0x1C, %ah
    jmp as_function_0
grey_key:                       // in: AX a 10h key word whose scan code is not E0h, BX the same; stack: as at next_key
    testb %ah, %ah
    jz as_function_0            // the character E0h itself
    cmpb $0xE0, %al
    je grey_ascii
    cmpb $0xF0, %al
    jne as_function_0
grey_ascii:                     // in: AL E0h or F0h, which function 0 gives as 00h, BX the key word as read; stack: as at next_key
    movb $0, %al
as_function_0:                  // in: AX the key word to look at, BX the one the caller gets; stack: as at next_key
    cli                         // also after a handler that returns with them on
    cmpw hook_learn_key, %ax
    je learn_key
    cmpb $MODE_RECORDING, hook_mode
    je record
    cmpb $MODE_NAMING, hook_mode
    je name_macro
deliver:                        // in: BX the key word; out: AX the key word, IF the frame's; stack: CX BX DS, the caller's frame
    movw %bx, %ax
    popw %cx
    popw %bx
    popw %ds
    iretw

record:                         // in: AX the word to keep, BX the one delivered, IF clear; stack: as at next_key
    testw %ax, %ax              // a 0 word would end the macro in the buffer:
    jnz store_key
    decw %ax                    // FFFFh stands for it, a key with no source form
store_key:                      // in: AX the word to keep (never 0), BX the one delivered; stack: as at next_key
    pushw %di
    movw hook_buffer_at, %di
    movw %ax, (%di)
    incw %di
    incw %di
    movw %di, hook_buffer_at
    popw %di
    cmpw $hook_buffer_last, hook_buffer_at
    jb deliver
    movw %bx, %cx               // full: the macro ends with what it holds
    call close_macro
    movb $MODE_FULL, hook_mode
    movw $LOW_TONE, %bx
    call tone
    movw %cx, %bx               // the frame's CX comes back at deliver
    jmp deliver

name_macro:                     // in: AX the key after the learn key (never delivered), IF clear; stack: as at next_key
    cmpb $LAST_MACRO_ASCII, %al // one of the keys a source can name a macro
    ja name_refused             // with: a named key with a macro key's ASCII
    pushw %di
    movw $key_words, %di
    movw $NAMED_KEY_COUNT, %bx
next_macro_key:                 // in: AX the key, DI the next listed key, BX how many are left after it; stack: DI, then as at next_key
    decw %bx
    js not_a_macro_key
    cmpw (%di), %ax
    je macro_named
    incw %di
    incw %di
    jmp next_macro_key
not_a_macro_key:                // in: nothing; stack: DI, then as at next_key
    popw %di
    jmp name_refused
macro_named:                    // in: AX the macro's key; stack: DI, then as at next_key
    movw hook_buffer_at, %di
    movw %di, hook_macro_start
    movw %ax, (%di)
    incw %di
    incw %di
    movw %di, hook_buffer_at
    popw %di
    movb $MODE_RECORDING, hook_mode
    jmp next_key
name_refused:                   // in: IF clear; stack: as at next_key
    movw $LOW_TONE, %bx         // refused: waited past
    call tone
    jmp next_key

learn_key:                      // in: IF clear; the learn key is never delivered, the read waits for the next key; stack: as at next_key
    movb hook_mode, %al
    cmpb $MODE_NAMING, %al
    je learning_cancelled
    cmpb $MODE_RECORDING, %al
    je macro_ended
    cmpb $MODE_IDLE, %al
    jne no_new_macro
    // room for a key word, one key and the closing word
    movw hook_buffer_at, %ax
    addw $4, %ax
    cmpw $hook_buffer_last, %ax
    jae buffer_full
    movb $MODE_NAMING, hook_mode
    movw $HIGH_TONE, %bx
    call tone
    jmp next_key
buffer_full:                    // in: IF clear; stack: as at next_key
    movb $MODE_FULL, hook_mode
no_new_macro:                   // in: IF clear; the buffer full, no new macro starts; stack: as at next_key
    movw $LOW_TONE, %bx
    call tone
    jmp next_key
macro_ended:                    // in: IF clear; recording: the macro ends; stack: as at next_key
    call close_macro
learning_cancelled:             // in: IF clear; or, while naming, the learning is cancelled; stack: as at next_key
    movb $MODE_IDLE, hook_mode
    movw $HIGH_TONE, %bx
    call tone
    call silence
    movw $HIGH_TONE, %bx
    call tone
    jmp next_key

    // The calls below take the caller's stack no deeper than the read
    // through the previous handler: a return address each, no pushes.
    .globl close_macro
close_macro:                    // in: DS = CS, IF clear; out: an empty macro dropped, else closed by its 0 word; uses: AX BX
    movw hook_buffer_at, %bx
    movw hook_macro_start, %ax
    incw %ax
    incw %ax
    cmpw %ax, %bx
    jne macro_kept
    movw hook_macro_start, %bx
    jmp buffer_at_set
macro_kept:                     // in: BX past the macro's last key word; stack: the return address
    movw $0, (%bx)
    incw %bx
    incw %bx
buffer_at_set:                  // in: BX where the next macro begins; stack: the return address
    movw %bx, hook_buffer_at
    ret

    // The speaker through the timer's channel 2, for a pause's length.
tone:                           // in: BX the divisor, DS = CS; uses: AX BX
    movb $TIMER_CHANNEL_2_SQUARE_WAVE, %al
    outb %al, $TIMER_COMMAND_PORT
    movb %bl, %al
    outb %al, $TIMER_CHANNEL_2_PORT
    movb %bh, %al
    outb %al, $TIMER_CHANNEL_2_PORT
    inb $SPEAKER_PORT, %al
    orb $SPEAKER_ON_BITS, %al
    outb %al, $SPEAKER_PORT
silence:                        // in: DS = CS; out: the pause alone, the speaker off; uses: AX BX
    sti                         // for the tick count
    movw $BIOS_DATA_SEGMENT, %ax
    movw %ax, %ds
    movb BIOS_TICKS, %ah        // the tick count's low byte
    xorw %bx, %bx               // about two ticks; 65,536 looks where no timer runs
pause_tick:                     // in: DS 40h, AH the starting tick's low byte, BX looks left; stack: the return address
    movb BIOS_TICKS, %al
    subb %ah, %al
    cmpb $2, %al
    jae pause_over
    decw %bx
    jnz pause_tick
pause_over:                     // in: DS 40h, the speaker still on; stack: the return address
    movw %cs, %ax
    movw %ax, %ds
    inb $SPEAKER_PORT, %al
    andb $~SPEAKER_ON_BITS, %al
    outb %al, $SPEAKER_PORT
    ret
    .globl record_hook_end
record_hook_end:                // in: not entered: the end of the hook's code

    .section .data.record_hook, "aw"
    .globl hook_previous, hook_learn_key, hook_extended, hook_mode, hook_buffer_at, hook_macro_start
hook_previous:      .word 0, 0
hook_learn_key:     .word DEFAULT_LEARN_KEY
hook_buffer_at:     .word hook_buffer
hook_macro_start:   .word hook_buffer
hook_extended:      .byte 0
hook_mode:          .byte MODE_IDLE

    // Past the state kept for after the run, over the start-up's code.
    .section .bss.hook_buffer, "aw", @nobits
    .globl hook_buffer, hook_buffer_last, hook_buffer_end
    .balign 2
hook_buffer:        .skip 2 * HOOK_BUFFER_WORDS - 2
hook_buffer_last:   .skip 2     // only ever a macro's closing word
hook_buffer_end:
