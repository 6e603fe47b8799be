// The keyboard filter's C++ model run over a request script on the host:
// KeyboardFilter on a data block loaded as start-up loads it, a previous
// keyboard handler that answers as the emulated PC's BIOS does, and a
// Ctrl-Break that can strike at any point where the filter touches what
// the break handler shares with it.
#pragma once
#include <deque>
#include "bios_keys.hpp"
#include "filter_script.hpp"
#include "player/model/keyboard_filter.hpp"

namespace differential {

// The previous keyboard handler over the typed keys, as the emulated PC's
// BIOS answers: reads (0, 10h) take the oldest key or wait, checks (1, 11h)
// report it in ZF with interrupts enabled, each key in the form the
// function gives (bios_keys.hpp), 0 and 1 skipping the keys they do not
// know; 2 and 12h the shift state (none pressed), 5 stores CX in a buffer
// of 15 keys; anything else comes back as it went.
struct ScriptedBios {
    std::deque<uint16_t> keys;
    bool answers_0_as_10h = false;
    static constexpr size_t buffer_keys = 15;

    // false: a read with no key typed, which waits for one
    bool serve(uint16_t& ax, uint16_t cx, uint16_t& flags)
    {
        const uint8_t function = uint8_t(ax >> 8);
        switch (function) {
        case 0x00:
        case 0x01:
        case 0x10:
        case 0x11: {
            std::optional<uint16_t> key;
            while (!keys.empty() && !(key = machine::key_as_given(keys.front(), (function & 0x10) || answers_0_as_10h)))
                keys.pop_front();
            if ((function & 0x0F) == 0) {
                if (!key) return false;
                ax = *key;
                keys.pop_front();
            } else if (!key) {
                flags |= flag_zf | flag_if;
            } else {
                ax = *key;
                flags = uint16_t((flags & ~flag_zf) | flag_if);
            }
            return true;
        }
        case 0x02: ax &= 0xFF00; return true;
        case 0x12: ax = 0; return true;
        case 0x05:
            if (keys.size() >= buffer_keys) {
                ax = uint16_t((ax & 0xFF00) | 1);
            } else {
                keys.push_back(cx);
                ax &= 0xFF00;
            }
            return true;
        default: return true;
        }
    }
};

// The machine the model runs on. Every access to shared state is a step at
// which a due Ctrl-Break strikes, if interrupts are enabled then.
struct ModelPc {
    static inline ResidentState record;
    static inline std::vector<uint8_t> block;
    static inline FarAddress vector_1b, handler, bios;
    static inline bool interrupts = true, break_due = false, outside_region = false;
    static inline long steps = 0, break_at = 0;
    static inline unsigned passed_on = 0;

    static void step()
    {
        if (++steps == break_at) break_due = true;
        if (break_due && interrupts) {
            break_due = false;
            ctrl_break();
        }
    }
    // The keyboard interrupt on Ctrl-Break calls whoever the 1Bh vector
    // names; only the BIOS's handler counts what it gets. The player's
    // stops the macro and leaves its break's word due.
    static void ctrl_break()
    {
        if (vector_1b == handler) {
            record.state_flags = uint8_t((record.state_flags & ~FLAG_PLAYING) | FLAG_BREAK_WORD);
            vector_1b = record.previous_break;
        } else if (vector_1b == bios) {
            ++passed_on;
        }
    }

    static ResidentState& state()
    {
        step();
        return record;
    }
    static uint16_t word(uint16_t position)
    {
        step();
        const unsigned length = unsigned(block[0] | block[1] << 8);
        if (position != 0 && position != 2 && (position < 4 || position + 2u > 4u + length)) outside_region = true;
        return uint16_t(block.at(position) | block.at(position + 1u) << 8);
    }
    static FarAddress break_vector() { return vector_1b; }
    static void set_break_vector(FarAddress to) { vector_1b = to; }
    static FarAddress break_handler() { return handler; }
    static void interrupts_off() { interrupts = false; }
    static void interrupts_on()
    {
        interrupts = true;
        step();
    }
    static void set_flags(uint8_t bits) { step(), record.state_flags |= bits; }
    static void clear_flags(uint8_t bits) { step(), record.state_flags &= uint8_t(~bits); }
    static void toggle_flags(uint8_t bits) { step(), record.state_flags ^= bits; }
};

// The 1Bh handlers of the PC under comparison: the BIOS's one it starts
// with, the player's break handler, and one of another program that takes
// the vector over (which returns at once).
struct BreakVectors {
    FarAddress bios, handler, other;
};

// The switches as start-up records them in the resident state.
inline void record_switches(const Switches& switches, ResidentState& s)
{
    s.enhanced = switches.enhanced ? ENHANCED_FUNCTIONS : 0;
}

struct ModelRun {
    Trace trace;
    std::vector<long> steps_before;  // the step count as each request began
    long steps = 0;
    bool outside_region = false;
};

class FilterModel {
public:
    using Filter = filter::KeyboardFilter<ModelPc>;

    // The script up to its first request left waiting; a Ctrl-Break at the
    // break_at-th step of the run (0: none).
    static ModelRun run(const Script& script, BreakVectors vectors, long break_at = 0)
    {
        load(script, vectors);
        ModelPc::break_at = break_at;
        ScriptedBios bios{.answers_0_as_10h = script.bios_answers_0_as_10h};
        ModelRun run;
        for (const Request& r : script.requests) {
            run.steps_before.push_back(ModelPc::steps);
            run.trace.push_back(serve(r, bios));
            if (run.trace.back().waiting) break;
        }
        run.steps = ModelPc::steps;
        run.outside_region = ModelPc::outside_region;
        return run;
    }

private:
    // As start-up loads it: length word, then file bytes 1 on, in whole paragraphs.
    static void load(const Script& script, BreakVectors vectors)
    {
        const std::vector<uint8_t>& file = script.file;
        ModelPc::record = {};
        ModelPc::record.options = file.at(0);
        record_switches(script.switches, ModelPc::record);
        ModelPc::block.assign((file.size() + 15) / 16 * 16, 0xEE);
        ModelPc::block[0] = uint8_t(file.size() - 3);
        ModelPc::block[1] = uint8_t((file.size() - 3) >> 8);
        for (size_t i = 1; i < file.size(); ++i) ModelPc::block[i + 1] = file[i];
        ModelPc::vector_1b = ModelPc::bios = vectors.bios;
        ModelPc::handler = vectors.handler;
        other_ = vectors.other;
        ModelPc::interrupts = true;
        ModelPc::break_due = ModelPc::outside_region = false;
        ModelPc::steps = 0;
        ModelPc::passed_on = 0;
    }

    static Observation serve(const Request& r, ScriptedBios& bios)
    {
        Observation o;
        const unsigned passed_before = ModelPc::passed_on;
        bios.keys.insert(bios.keys.end(), r.typed.begin(), r.typed.end());
        if (r.break_taken) ModelPc::vector_1b = other_;
        uint16_t ax = r.ax, flags = r.flags;
        ModelPc::step();  // the caller's INT 16h, before the filter runs
        filter::Outcome out = Filter::request(r.ax);
        for (;;) {
            const uint16_t word = filter::word_of(out);
            if (filter::action_of(out) == ACTION_READ_KEY) {
                uint16_t key = uint16_t(word << 8), ignored = 0;
                o.calls.push_back({true, key});
                ModelPc::step();
                if (!bios.serve(key, r.cx, ignored)) {
                    o.waiting = true;
                    break;
                }
                out = Filter::key_arrived(key);
                continue;
            }
            if (filter::action_of(out) == ACTION_CHECK_KEY || filter::action_of(out) == ACTION_DROP_KEY) {
                // the filter's own check, then perhaps the read that drops the break's word
                const bool check = filter::action_of(out) == ACTION_CHECK_KEY;
                uint16_t key = uint16_t(word << 8), answer_flags = 0;
                o.calls.push_back({true, key});
                ModelPc::step();
                if (!bios.serve(key, r.cx, answer_flags)) {
                    o.waiting = true;
                    break;
                }
                out = check ? Filter::break_word_checked(!(answer_flags & flag_zf), key) : Filter::break_word_dropped();
                continue;
            }
            if (filter::action_of(out) == ACTION_PASS_THROUGH) {
                o.calls.push_back({false, r.ax});
                ModelPc::step();
                o.waiting = !bios.serve(ax, r.cx, flags);
            } else {
                ax = word;
                if (filter::action_of(out) == ACTION_ANSWER_CHECK) flags = uint16_t((flags & ~flag_zf) | flag_if);
            }
            break;
        }
        if (!o.waiting) {
            o.eax = uint32_t(caller_eax_high) << 16 | ax;
            o.flags = uint16_t(flags & answer_flags_mask(r.ax));
        }
        const ResidentState& s = ModelPc::record;
        o.vector_1b[0] = ModelPc::vector_1b.offset;
        o.vector_1b[1] = ModelPc::vector_1b.segment;
        o.previous_break[0] = s.previous_break.offset;
        o.previous_break[1] = s.previous_break.segment;
        o.state_flags = s.state_flags;
        o.enhanced = s.enhanced;
        o.cursor = (s.state_flags & FLAG_PLAYING) ? s.playback_cursor : 0;
        o.breaks_passed_on = ModelPc::passed_on - passed_before;
        return o;
    }

    static inline FarAddress other_;
};

}  // namespace differential
