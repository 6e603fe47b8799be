/* COMPILER.COM: one segment, origin 100h, code first, then the tables and
   texts made from the C++ core, then the variables: those that start at
   zero (cleared at the entry) and the buffers (filled before they are read).
   The stack is DOS's, at the segment's top. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The image's limit; the figure test reports how far below it lies. */
IMAGE_LIMIT = 4700;
/* Below the stack DOS gives a .COM at the top of its 64 KB segment. */
STACK_ROOM = 0x400;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.entry))
        KEEP(*(.text.driver))
        KEEP(*(.text.names))
        KEEP(*(.text.identity))
        KEEP(*(.text.compile_loop))
        KEEP(*(.text.reader))
        KEEP(*(.text.scanner))
        KEEP(*(.text.output))
        KEEP(*(.text.diagnostics))
    }
    .rodata : {
        KEEP(*(.rodata.*))
        /* Last: its high half follows in memory, zeroed at the start. */
        KEEP(*(.rodata_last.character_table))
    }
    image_end = .;
    image_size = ABSOLUTE(image_end - 0x100);
    .bss (NOLOAD) : {
        zeroed_start = .;
        KEEP(*(.bss.character_table_high))
        *(.bss.zeroed)
        zeroed_end = .;
        zeroed_size = ABSOLUTE(zeroed_end - zeroed_start);
        *(.bss.buffers)
        variables_end = .;
    }
    .unplaced : { *(.text* .data* .rodata* .bss* COMMON) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(character_table_high == character_table + 128, "the character table's high half must follow its low half")
ASSERT(SIZEOF(.unplaced) == 0, "a section outside the image's order")
ASSERT(image_size <= IMAGE_LIMIT, "COMPILER.COM exceeds its byte limit")
ASSERT(variables_end <= 0x10000 - STACK_ROOM, "the variables reach the stack")
