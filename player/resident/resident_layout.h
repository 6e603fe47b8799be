/* Offsets of the resident state's fields, shared by the C++ record and the
   assembly (which addresses it as resident_state+offset through CS).
   resident_state.hpp checks every one against the struct. */
#ifndef PLAYER_RESIDENT_LAYOUT_H
#define PLAYER_RESIDENT_LAYOUT_H

#define RS_EXECUTE_BLOCK        0
/* The child tail's segment in the execute block: the player's own segment,
   set before anything is hooked and never changed after. */
#define RS_OWN_SEGMENT          4
#define RS_PREVIOUS_KEYBOARD    14
#define RS_PREVIOUS_BREAK       18
#define RS_PREVIOUS_CRITICAL    22
#define RS_BREAK_SCRATCH        26
#define RS_PLAYBACK_CURSOR      32
#define RS_DATA_SEGMENT         34
#define RS_REMEMBERED_FUNCTION  36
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
#define RS_SIZE                 48  /* with the record's closing fill byte */

/* The data block: the length word, the toggle key word, then the
   declaration region (data file bytes 1 on, from position 2). */
#define BLOCK_LENGTH  0
#define BLOCK_TOGGLE  2
#define BLOCK_REGION  4

/* state flags */
#define FLAG_MACROS_OFF  0x01
#define FLAG_PLAYING     0x02
#define FLAG_DETACHED    0x04   /* pure pass-through: the data block is gone */

/* With the enhanced-keyboard switch, 10h and 11h are served as 0 and 1:
   the function with this bit cleared. */
#define ENHANCED_FUNCTIONS  0x10

/* unload flags */
#define UNLOAD_KEYBOARD_BACK  0x01  /* the 16h vector has been put back */
#define UNLOAD_IN_PROGRAM     0x02  /* inside the player's own 4B00h */
#define UNLOAD_LOAD_ABORTED   0x04  /* critical error ended the program's load */

/* what the filter model decides for a request (the host model's outcomes) */
#define ACTION_ANSWER_READ   0
#define ACTION_ANSWER_CHECK  1
#define ACTION_READ_KEY      2
#define ACTION_PASS_THROUGH  3

#endif
