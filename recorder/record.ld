/* RECORD.COM: one segment, origin 100h, in the order of its image. What
   runs or is read once the program has started lies in the kept part (the
   sources in recorder/kept/): the hook, running the program, the writer,
   the copy, the dialogue, the summary, their texts and tables, the
   variables and the stack. The start-up (recorder/early/, sections named
   .early.*) follows it in the file; the state used only after the run and
   the key buffer lie over it in memory, and the block start-up shrinks to
   ends with the buffer. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* What the block may hold, the PSP included: with the figure test's
   environment of 64 bytes, at most 15,000 bytes held while the program
   runs. */
BLOCK_LIMIT = 15000 - 64;
/* The program's name, its tail and the execute block lie at the buffer's
   end, where recorded keys arrive last: DOS reads them before the program
   runs, and "Cannot run" prints the name when it did not. */
EARLY_VARIABLES_ROOM = 320;

SECTIONS
{
    . = 0x100;
    .kept : {
        KEEP(*(.record.jump))
        KEEP(*(.text.record_hook))
        KEEP(*(.text.run_program))
        KEEP(*(.text.handlers))
        KEEP(*(.text.source_file))
        KEEP(*(.text.writer))
        KEEP(*(.text.key_names))
        KEEP(*(.text.defined_keys))
        KEEP(*(.text.dos_name))
        KEEP(*(.text.dialogue))
        KEEP(*(.text.summary))
        KEEP(*(.text.console))
        KEEP(*(.rodata.*))
        KEEP(*(.data.*))
        kept_image_end = .;
        KEEP(*(.kept.variables))
        . = ALIGN(2);
        stack_start = .;
        KEEP(*(.kept.stack))
        kept_part_end = .;
    }
    /* Over the start-up: used only once the program has ended, and the
       buffer the hook fills while it runs. */
    .after_run kept_part_end (NOLOAD) : {
        after_run_start = .;
        *(.bss.after_run)
        after_run_end = .;
        . = ALIGN(2);
        *(.bss.hook_buffer)
    }
    block_end = .;
    record_paragraphs = (block_end + 15) / 16;
    .early kept_part_end : {
        KEEP(*(.early.text.startup))
        KEEP(*(.early.text*))
        KEEP(*(.early.rodata*))
        early_end = .;
    }
    .early_variables (block_end - EARLY_VARIABLES_ROOM) (NOLOAD) : {
        early_variables_start = .;
        *(.early.bss)
        early_variables_end = .;
    }
    early_variables_size = ABSOLUTE(early_variables_end - early_variables_start);
    /* Anything else would land outside the image's order. */
    .unplaced : { *(.text* .rodata* .data* .bss* COMMON) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(SIZEOF(.unplaced) == 0, "a section outside the image's order")
ASSERT(early_end <= early_variables_start, "the start-up's code reaches its variables at the buffer's end")
ASSERT(early_variables_end - early_variables_start <= EARLY_VARIABLES_ROOM, "the start-up's variables outgrow their room")
ASSERT(record_paragraphs * 16 <= BLOCK_LIMIT, "RECORD's block exceeds its limit")
ASSERT(hook_buffer_end == block_end, "the key buffer must end the block")
