// The command-tail model run on the host as start-up runs it: the rewrite,
// the enhanced-keyboard switch handing the second word's place on, the
// resident switch, and the program name with the child command tail.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "player/model/command_tail.hpp"

namespace differential {

// What a tail decides: accepted or "Bad parameters.", the data file name
// (".KEY" added or not), the program name and its child command tail
// (length byte, text, CR), and the two switches.
struct Decision {
    bool accepted = false;
    std::string data_name, program;
    std::vector<uint8_t> child_tail;
    bool resident_switch = false, enhanced = false;
};

inline std::string zero_ended(const uint8_t* at) { return std::string(reinterpret_cast<const char*>(at)); }

// `tail`: at most 127 characters, as the length byte at 80h allows.
inline Decision decide(const std::string& tail)
{
    uint8_t area[command_tail::area_size] = {};
    area[0] = uint8_t(tail.size());
    memcpy(area + 1, tail.data(), tail.size());
    if (tail.size() < command_tail::area_size - 1) area[1 + tail.size()] = '\r';
    Decision d;
    uint8_t program = command_tail::rewrite(area);
    if (program != 0 && command_tail::enhanced_switch(area + program)) {
        d.enhanced = true;
        program = command_tail::next_word(area, program);
    }
    if (program == 0) return d;
    d.accepted = true;
    d.data_name = zero_ended(area + command_tail::data_name);
    d.resident_switch = command_tail::resident_switch(area + program);
    const uint8_t child = command_tail::split_program(area, program);
    d.program = zero_ended(area + program);
    d.child_tail.assign(area + child, area + child + area[child] + 2);
    return d;
}

}  // namespace differential
