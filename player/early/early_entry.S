// The player's stack set-up before the shrink, and the move onto a fresh
// stack for the steps after it.
    .code16
    // Called by the platform entry once the processor is known to do: move
    // onto the player's own stack inside the kept part before anything else.
    .section .early.text.program_main, "ax"
    .globl program_main
program_main:
    cli
    movw %cs, %ax
    movw %ax, %ss
    movl $stack_top, %esp
    sti
    calll early_startup

    // Runs before the shrink, so it lies beyond the kept part.
    .section .early.text.continue_on_fresh_stack, "ax"
    .globl continue_on_fresh_stack
continue_on_fresh_stack:
    movl $stack_top-4, %esp     // as if called from the stack's top
    jmp continue_startup
