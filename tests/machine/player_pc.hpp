// The shipped MACRO.COM resident on the emulated PC, driven one request at
// a time and observed as the model is: MRECORD.COM sits below it on INT 16h
// and logs what reaches the previous handler, and the resident state is
// read where the player's map places it.
#pragma once
#include "filter_model.hpp"
#include "image_map.hpp"
#include "machine.hpp"
#include "caller_registers.hpp"

namespace differential {

// Everything this test knows of the player's layout, in one place: the
// map's symbols and the resident state's fields.
namespace player_layout {
inline constexpr const char* image = "MACRO.COM";
inline constexpr const char* state = "resident_state";
inline constexpr const char* break_handler = "break_handler";
inline constexpr uint16_t previous_break = RS_PREVIOUS_BREAK;
inline constexpr uint16_t playback_cursor = RS_PLAYBACK_CURSOR;
inline constexpr uint16_t state_flags = RS_STATE_FLAGS;
inline constexpr uint16_t enhanced = RS_ENHANCED;
// The command tail that loads the copy with these switches and stays resident.
inline std::string tail(const Switches& s) { return s.enhanced ? " M.KEY /E /D" : " M.KEY /D"; }
}  // namespace player_layout

class PlayerPc {
public:
    explicit PlayerPc(const Script& script) : m_(scenario(script))
    {
        bios_break_ = m_.vector(0x1B);
        install("C:\\MRECORD.COM", "");
        recorder_ = m_.last_program_psp();
        install("C:\\MACRO.COM", player_layout::tail(script.switches));
        player_ = m_.last_program_psp();
    }

    uint64_t instructions() const { return m_.instructions(); }

    // Empty when both programs stayed resident.
    const std::string& trouble() const { return trouble_; }

    BreakVectors vectors() const
    {
        return {{bios_break_.offset, bios_break_.segment}, {symbols().break_handler, player_}, other_break};
    }

    // The script up to its first request left waiting.
    Trace run(const Script& script)
    {
        Trace trace;
        for (const Request& r : script.requests) {
            trace.push_back(serve(r));
            if (trace.back().waiting || !trace.back().fault.empty()) break;
        }
        return trace;
    }

    Observation serve(const Request& r)
    {
        m_.add_keys(r.typed);
        if (r.break_taken) m_.set_vector(0x1B, {other_break.offset, other_break.segment});
        if (r.break_after) m_.add_break({r.break_after, 0});
        m_.poke(recorder_, symbols().record_count, {0, 0});
        const unsigned breaks_before = breaks_to_bios_;
        const machine::Registers in = caller(r);
        const machine::Registers out = m_.interrupt(0x16, in);
        const machine::Outcome& o = m_.last_outcome();
        breaks_to_bios_ += o.breaks_to_bios;
        Observation seen;
        if (o.ending == machine::Ending::waiting_for_key) {
            seen.waiting = true;
        } else if (o.ending != machine::Ending::terminated) {
            seen.fault = std::string(machine::name(o.ending)) + " " + o.crash_reason;
        } else {
            seen.eax = out.eax;
            seen.flags = uint16_t(out.eflags & answer_flags_mask(r.ax));
            machine::Registers kept = out;
            kept.eax = in.eax;
            kept.eflags = in.eflags;
            kept.cs = in.cs;
            kept.ip = in.ip;
            seen.others_kept = kept == in;
        }
        const uint16_t calls = m_.word(recorder_, symbols().record_count);
        for (uint16_t i = 0; i < calls; ++i) {
            const uint16_t at = uint16_t(symbols().record_log + i * 8);
            const uint16_t ax = m_.word(recorder_, at), ip = m_.word(recorder_, at + 2),
                           cs = m_.word(recorder_, at + 4), flags = m_.word(recorder_, at + 6);
            const bool read = cs == player_;
            const bool frame_kept = read || (cs == machine::Machine::rom_segment &&
                                             ip == machine::rom::caller_stub + 2 && (flags & 0x0FD5) == (r.flags & 0x0FD5));
            seen.calls.push_back({read, read ? uint16_t(ax & 0xFF00) : ax, frame_kept});
        }
        const machine::FarPtr v = m_.vector(0x1B);
        seen.vector_1b[0] = v.offset;
        seen.vector_1b[1] = v.segment;
        const uint16_t state = symbols().state;
        seen.previous_break[0] = m_.word(player_, uint16_t(state + player_layout::previous_break));
        seen.previous_break[1] = m_.word(player_, uint16_t(state + player_layout::previous_break + 2));
        seen.state_flags = m_.byte(player_, uint16_t(state + player_layout::state_flags));
        seen.enhanced = m_.byte(player_, uint16_t(state + player_layout::enhanced));
        if (seen.state_flags & FLAG_PLAYING)
            seen.cursor = m_.word(player_, uint16_t(state + player_layout::playback_cursor));
        seen.breaks_passed_on = breaks_to_bios_ - breaks_before;
        return seen;
    }

private:
    // Another program's 1Bh handler: the ROM's INT 1Ch stub, which returns at once.
    static constexpr FarAddress other_break{0x1C * machine::rom::stub_size, machine::Machine::rom_segment};

    struct Symbols {
        uint16_t state, break_handler, record_count, record_log;
    };
    // Read once: the maps do not change while the tests run.
    static const Symbols& symbols()
    {
        static const Symbols s{map_symbol(player_layout::image, player_layout::state),
                               map_symbol(player_layout::image, player_layout::break_handler),
                               map_symbol("MRECORD.COM", "record_count"), map_symbol("MRECORD.COM", "record_log")};
        return s;
    }

    static machine::Scenario scenario(const Script& script)
    {
        static const machine::File player = machine::dos_file("MACRO.COM");
        static const machine::File recorder = machine::dos_file("MRECORD.COM");
        machine::Scenario s;
        s.files = {player, recorder, machine::File{"C:\\M.KEY", script.file}};
        s.bios_answers_0_as_10h = script.bios_answers_0_as_10h;
        return s;
    }

    void install(const char* program, const std::string& tail)
    {
        if (m_.start(program, tail) != 0) {
            trouble_ += std::string(program) + " not loaded. ";
            return;
        }
        const machine::Outcome o = m_.run();
        if (o.ending != machine::Ending::stayed_resident)
            trouble_ += std::string(program) + " " + std::string(machine::name(o.ending)) + ": " + o.console;
    }

    static machine::Registers caller(const Request& r)
    {
        return machine::caller_registers(uint32_t(caller_eax_high) << 16 | r.ax, 0xC3C20000 | r.cx, r.flags);
    }

    machine::Machine m_;
    machine::FarPtr bios_break_;
    uint16_t recorder_ = 0, player_ = 0;
    unsigned breaks_to_bios_ = 0;
    std::string trouble_;
};

}  // namespace differential
