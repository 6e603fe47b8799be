// MACRO.COM's C++ as one translation unit, compiled whole (-fwhole-program):
// the resident state and the data block become plain 16-bit addresses and
// helpers called once fold into their callers, which keeps the kept part
// small. Code that only the early start-up runs is marked PLAYER_EARLY
// (sections named .early.*), which the linker script places beyond the
// kept part.
#include "player/resident/unload.cpp"
#include "player/startup/startup.cpp"
#include "player/startup/early_startup.cpp"
#include "player/startup/command_tail.cpp"
#include "player/startup/messages.cpp"
