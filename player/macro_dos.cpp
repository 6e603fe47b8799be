// MACRO.COM's C++ as one translation unit, compiled whole (-fwhole-program):
// the resident state and the data block become plain 16-bit addresses and
// helpers called once fold into their callers, which keeps the kept part
// small. Code that only the early start-up runs is in sections named
// .early.*, which the linker script places beyond the kept part.
#include "player/startup/command_tail.hpp"

namespace command_tail {
[[gnu::section(".early.text")]] uint8_t rewrite(uint8_t* area);
[[gnu::section(".early.text")]] uint8_t split_program(uint8_t* area, uint8_t program);
[[gnu::section(".early.text")]] uint8_t next_word(const uint8_t* area, uint8_t at);
namespace {
[[gnu::section(".early.text")]] unsigned find(const uint8_t* area, unsigned at, unsigned end, bool want_blank);
}
}

#include "player/resident/unload.cpp"
#include "player/startup/startup.cpp"
#include "player/startup/early_startup.cpp"
#include "player/startup/command_tail.cpp"
#include "player/startup/messages.cpp"
#include "platform/dos/services.cpp"
#include "platform/dos/process.cpp"
