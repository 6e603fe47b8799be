// The command-tail model's whole line (command_tail::split_line) as the
// differential test compares it.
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
    const command_tail::Line line = command_tail::split_line(area);
    Decision d;
    d.enhanced = line.enhanced;
    if (!line.accepted) return d;
    d.accepted = true;
    d.data_name = zero_ended(area + command_tail::data_name);
    d.resident_switch = line.resident;
    d.program = zero_ended(area + line.program);
    d.child_tail.assign(area + line.child_tail, area + line.child_tail + area[line.child_tail] + 2);
    return d;
}

}  // namespace differential
