// PLAYER_EARLY marks, where it is defined, a routine that only start-up
// runs before the memory shrink: in MACRO.COM it goes into an .early
// section, which the linker script places beyond the kept part (the data
// block may overwrite it). Host builds keep their ordinary sections.
#pragma once

#if __STDC_HOSTED__
#define PLAYER_EARLY
#else
#define PLAYER_EARLY [[gnu::section(".early.text")]]
#endif
