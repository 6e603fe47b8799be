/* The recorder hook's modes, tones and buffer: the hook and the code that
   writes what it recorded assemble with them, the table generator and the
   tests read them. */
#pragma once

#define MODE_IDLE 0       /* keys pass; the learn key starts naming */
#define MODE_NAMING 1     /* the next key read names the macro */
#define MODE_RECORDING 2  /* every key read is kept and passed on */
#define MODE_FULL 3       /* the buffer is full: no new macro starts */
#define MODE_DETACHED 4   /* the program has ended: every request passes */

/* Words of the buffer: 4,096 recorded keys and, for each of 134 macros
   (the compiler's table), its macro key word and its closing 0 word. */
#define HOOK_BUFFER_WORDS (4096 + 2 * 134)

/* The speaker's tones as the timer's divisors of 1,193,182 Hz. */
#define HIGH_TONE 1193    /* 1,000 Hz: the learn key */
#define LOW_TONE 4772     /* 250 Hz: a key refused, or the buffer full */
