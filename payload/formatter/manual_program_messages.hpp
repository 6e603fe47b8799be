// The messages of COMPILER.COM and MACRO.COM as the manual lists them, read
// from each program's own message table or list.
#pragma once
#include <string>
#include <vector>

namespace keyquill::manual {

struct ProgramMessage {
    std::vector<std::string> lines;    // the message's own lines, no empty ones
    std::vector<std::string> display;  // the whole report as the manual shows it
};

// From the compiler's catalogue (compiler/diagnostics.cpp).
std::vector<ProgramMessage> compiler_messages();

// From the list the player's message table is made from
// (player/messages.def), in message-number order.
std::vector<ProgramMessage> player_messages();

}  // namespace keyquill::manual
