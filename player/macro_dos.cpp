// MACRO.COM's C++ as one translation unit, compiled whole (-fwhole-program):
// the resident state and the data block become plain 16-bit addresses and
// helpers called once fold into their callers, which keeps the kept part
// small. Code that only the early start-up runs (player/early/) is marked
// PLAYER_EARLY (sections named .early.*), which the linker script places
// beyond the kept part; player/resident/ is the kept part.
#include "player/resident/unload.cpp"
#include "player/resident/startup.cpp"
#include "player/early/early_startup.cpp"
#include "player/early/command_tail.cpp"
#include "player/resident/messages.cpp"
