// The player's message numbers (from the list in player/messages.def) for
// the host side: the manual's formatter and the tests. The assembly takes
// the same numbers from message_numbers.h.
#pragma once
#include <cstdint>

namespace message {
// Numbers by place in the list.
namespace place {
enum : uint8_t {
#define PLAYER_MESSAGE(name, part, names_a_file, text) name,
#include "player/messages.def"
#undef PLAYER_MESSAGE
    count
};
}  // namespace place
#define PLAYER_MESSAGE(name, part, names_a_file, text) inline constexpr uint8_t name = place::name;
#include "player/messages.def"
#undef PLAYER_MESSAGE
inline constexpr uint8_t count = place::count;
// Messages followed by a file name in quotes.
inline constexpr uint16_t names_a_file = 0
#define PLAYER_MESSAGE(name, part, names_a_file, text) | uint16_t(names_a_file) << name
#include "player/messages.def"
#undef PLAYER_MESSAGE
    ;
static_assert(count <= 16, "names_a_file holds a bit per message");
}  // namespace message
