// A request script for the keyboard filter and what each request shows to
// the outside, in one form for the C++ model on the host and the shipped
// MACRO.COM on the emulated PC, so the two can be compared word for word.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace differential {

// One INT 16h request: the keys typed just before it, whether another
// program takes the 1Bh vector over just before it, the caller's AX, CX
// (the key function 5 stores) and flags, and optionally a Ctrl-Break due
// after that many instructions of the PC's run (the model tries every
// point from this request on).
struct Request {
    std::vector<uint16_t> typed;
    bool break_taken = false;
    uint16_t ax = 0;
    uint16_t cx = 0xC1C0;
    uint16_t flags = 0x0ED7;
    unsigned break_after = 0;  // 0: none
};

// Switches the copy is loaded with beyond the data file.
struct Switches {
    bool enhanced = false;  // the enhanced-keyboard switch (/E)
};

struct Script {
    std::vector<uint8_t> file;  // the data file's bytes
    Switches switches;
    std::vector<Request> requests;
    // An older clone BIOS below the player, which answers 0 and 1 as 10h
    // and 11h (grey keys keep their E0h); else an enhanced keyboard's BIOS.
    bool bios_answers_0_as_10h = false;
};

// A request's effect on the previous keyboard handler: a read the filter
// made itself (the function it read with in AH) or the caller's request
// passed on (the caller's AX).
struct HandlerCall {
    bool read = false;
    uint16_t ax = 0;
    bool frame_kept = true;  // passed on: the caller's return address and flags on the frame
    bool operator==(const HandlerCall&) const = default;
};

inline constexpr uint16_t flag_zf = 0x0040, flag_if = 0x0200;
// The upper half of the caller's EAX, which no answer may touch.
inline constexpr uint16_t caller_eax_high = 0xA1A2;

// Checks answer in ZF with interrupts enabled and nothing else defined;
// every other request returns the caller's flags.
inline bool is_check(uint16_t ax) { return (ax >> 8) == 0x01 || (ax >> 8) == 0x11; }
inline uint16_t answer_flags_mask(uint16_t ax) { return is_check(ax) ? flag_zf | flag_if : 0x0ED5; }

// What one request shows. A read left waiting for a key ends the script:
// its registers never come back.
struct Observation {
    bool waiting = false;
    uint32_t eax = 0;
    uint16_t flags = 0;          // under answer_flags_mask
    bool others_kept = true;     // every register but EAX and the flags as the caller had it
    std::vector<HandlerCall> calls;
    uint16_t vector_1b[2] = {};  // offset, segment
    uint16_t previous_break[2] = {};
    uint8_t state_flags = 0;
    uint8_t enhanced = 0;        // the resident state's enhanced-keyboard setting
    uint16_t cursor = 0;         // the playback cursor, while a macro plays
    unsigned breaks_passed_on = 0;  // Ctrl-Breaks that reached the previous 1Bh handler
    std::string fault;           // the PC crashed or ran out of its budget
    bool operator==(const Observation&) const = default;
};

using Trace = std::vector<Observation>;

inline std::string hex(uint32_t v, int digits = 4)
{
    char b[12];
    snprintf(b, sizeof b, "%0*X", digits, v);
    return b;
}

inline std::string text(const Observation& o)
{
    std::string s = !o.fault.empty() ? o.fault : o.waiting ? "waiting" : "EAX " + hex(o.eax, 8) + " flags " + hex(o.flags);
    if (!o.others_kept) s += " REGISTERS CHANGED";
    s += " | prev:";
    for (const HandlerCall& c : o.calls)
        s += (c.read ? " read " : " pass ") + hex(c.ax) + (c.frame_kept ? "" : " (frame changed)");
    s += " | 1Bh " + hex(o.vector_1b[1]) + ":" + hex(o.vector_1b[0]) + " saved " + hex(o.previous_break[1]) + ":" +
         hex(o.previous_break[0]) + " | flags " + hex(o.state_flags, 2) + " cursor " + hex(o.cursor);
    if (o.enhanced) s += " | enhanced " + hex(o.enhanced, 2);
    if (o.breaks_passed_on) s += " | breaks passed on " + std::to_string(o.breaks_passed_on);
    return s;
}

// The script as lines a failure report prints, enough to rebuild it.
inline std::string text(const Script& script)
{
    std::string s = "  file";
    for (uint8_t b : script.file) s += " " + hex(b, 2);
    if (script.switches.enhanced) s += "\n  switch /E";
    if (script.bios_answers_0_as_10h) s += "\n  BIOS answers 0 and 1 as 10h and 11h";
    for (size_t i = 0; i < script.requests.size(); ++i) {
        const Request& r = script.requests[i];
        s += "\n  " + std::to_string(i) + ":";
        if (!r.typed.empty()) {
            s += " type";
            for (uint16_t k : r.typed) s += " " + hex(k);
            s += ",";
        }
        if (r.break_taken) s += " 1Bh taken over,";
        s += " AX " + hex(r.ax) + " CX " + hex(r.cx) + " flags " + hex(r.flags);
        if (r.break_after) s += " Ctrl-Break after " + std::to_string(r.break_after);
    }
    return s;
}

}  // namespace differential
