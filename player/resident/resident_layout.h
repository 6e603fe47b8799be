/* Offsets of the resident state's fields, shared by the C++ record and the
   assembly (which addresses it as resident_state+offset through CS).
   resident_state.hpp checks every one against the struct. */
#ifndef PLAYER_RESIDENT_LAYOUT_H
#define PLAYER_RESIDENT_LAYOUT_H

#define RS_EXECUTE_BLOCK        0
/* The child tail's segment in the execute block: the player's own segment,
   set before anything is hooked and never changed after. */
#define RS_OWN_SEGMENT          4
/* ORDER: LDS and LES load a far address as offset, then segment: the
   previous handlers' cells, the break scratch (AX, then DS) and the
   playback cursor followed by the data block segment. */
#define RS_PREVIOUS_KEYBOARD    14
#define RS_PREVIOUS_BREAK       18
#define RS_PREVIOUS_CRITICAL    22
#define RS_BREAK_SCRATCH        26
#define RS_PLAYBACK_CURSOR      32
#define RS_DATA_SEGMENT         34
#define RS_REMEMBERED_FUNCTION  36
/* ORDER: the exit-code byte and the options byte are read as one word
   (the exit code is their OR), and so are the options byte and the state
   flags (CL and CH at the macro start). */
#define RS_EXIT_CODE            37
#define RS_OPTIONS              38
#define RS_STATE_FLAGS          39
/* Beyond the documented fields: per copy like everything else here. */
#define RS_UNLOAD_FLAGS         40
#define RS_SWITCHES             41  /* options bits the command line adds */
#define RS_CRITICAL_AX          42
#define RS_PROGRAM_NAME         44
/* The enhanced-keyboard switch: ENHANCED_FUNCTIONS when on, else 0. */
#define RS_ENHANCED             46
/* The functions served while a macro plays are those with no bit of this
   mask set: PLAYBACK_FUNCTIONS, or with the switch ENHANCED_PLAYBACK
   (10h and 11h as well). ORDER: start-up writes it with RS_ENHANCED as
   one word. */
#define RS_PLAYBACK_MASK        47
/* 256 bits, one per scan code: set for the toggle key's and for every
   declaration's first word as the lookup meets them. A clear bit lets the
   filter deliver a control key without the scan. Bit s is bit s mod 8 of
   byte s / 8 (the filter rotates 1 left by the scan code itself). */
#define RS_KEY_MAP              48
#define KEY_MAP_BYTES           32
/* The key word of the read being looked up, as the previous handler gave
   it: what goes back when the key starts nothing (a 10h read is looked up
   in its function-0 form). Only the filter, between its read and its
   answer, uses it; and while it takes a break's word out of the way it
   keeps the caller's AX here. */
#define RS_KEY_AS_READ          80
#define RS_SIZE                 82

/* The data block: the length word, the toggle key word, then the
   declaration region (data file bytes 1 on, from position 2). */
#define BLOCK_LENGTH  0
#define BLOCK_TOGGLE  2
#define BLOCK_REGION  4

/* state flags. ORDER: the entry tells the states apart by one unsigned
   compare with FLAG_PLAYING (below: ready or off; equal: playing; above:
   a break's word due, or detached), so the flags keep these values; and
   the break handler turns playing into a break's word due by shifting the
   flags left once (while playing no other flag is set). */
#define FLAG_MACROS_OFF  0x01
#define FLAG_PLAYING     0x02
/* A Ctrl-Break stopped the macro: the BIOS's 0000h word that follows it
   is taken out of the way before the next request is served. */
#define FLAG_BREAK_WORD  0x04
#define FLAG_DETACHED    0x08   /* pure pass-through: the data block is gone */

/* With the enhanced-keyboard switch, 10h and 11h are served as 0 and 1:
   the function with this bit cleared. */
#define ENHANCED_FUNCTIONS  0x10
#define PLAYBACK_FUNCTIONS  0xFE    /* 0 and 1 */
#define ENHANCED_PLAYBACK   0xEE    /* 0, 1, 10h and 11h */

/* unload flags */
#define UNLOAD_KEYBOARD_BACK  0x01  /* the 16h vector has been put back */
#define UNLOAD_IN_PROGRAM     0x02  /* inside the player's own 4B00h */
#define UNLOAD_LOAD_ABORTED   0x04  /* critical error ended the program's load */

/* what the filter model decides for a request (the host model's outcomes) */
#define ACTION_ANSWER_READ   0
#define ACTION_ANSWER_CHECK  1
#define ACTION_READ_KEY      2
#define ACTION_PASS_THROUGH  3
/* A break's word due: check through the previous handler (function 1),
   then give break_word_checked the answer; drop: read one key (function 0)
   through it and drop it, then call break_word_dropped. */
#define ACTION_CHECK_KEY     4
#define ACTION_DROP_KEY      5

#ifdef __ASSEMBLER__
#include "dos/pc.inc"
/* The data file's name in the rewritten command tail, where start-up
   leaves it: the tail's first character is never part of a name. */
#define DATA_FILE_NAME (PSP_TAIL_TEXT + 1)

/* A field of the resident state as a near address in the player's own
   segment; the segment is the user's: %cs: in the interrupt code, plain
   DS where DS is the player's segment. */
#define STATE(field) resident_state+RS_##field
#endif

#endif
