// The keyboard filter's decisions, apart from the machine: the readable
// model of the resident filter (filter_stretch.S), which the host tests
// exercise. A driver calls request() for every INT 16h request and
// key_arrived() with each key word it read through the previous handler;
// the Outcome says what it does next. M binds the data block, the 1Bh
// vector, the interrupt flag and the state flags (single read-modify-write
// operations) to a machine.
//
// The break handler (M's Ctrl-Break while it holds the 1Bh vector) turns
// FLAG_PLAYING into FLAG_BREAK_WORD and puts the previous break handler
// back. The next request then first checks through the previous handler
// (ACTION_CHECK_KEY) and, when the BIOS's 0000h word waits, reads and
// drops it (ACTION_DROP_KEY) before it is served as it came.
#pragma once
#include <cstdint>
#include "common/data_file.hpp"
#include "common/data_file_layout.h"
#include "player/model/function_0_form.hpp"
#include "player/model/resident_state.hpp"

namespace filter {

// What the driver does next: ACTION_* in the high half, in the low half the
// answer for the caller (or the function to read with).
using Outcome = uint32_t;

constexpr Outcome outcome(uint16_t action, uint16_t word) { return uint32_t(action) << 16 | word; }
constexpr uint16_t action_of(Outcome o) { return uint16_t(o >> 16); }
constexpr uint16_t word_of(Outcome o) { return uint16_t(o); }

// Data block positions: length word, toggle key word, declaration region.
inline constexpr uint16_t length_position = BLOCK_LENGTH;
inline constexpr uint16_t toggle_position = BLOCK_TOGGLE;
inline constexpr uint16_t region_position = BLOCK_REGION;
// Keys with an ASCII byte from here on are ordinary typing, never looked up.
inline constexpr uint8_t first_plain_ascii = 0x1C;
inline constexpr uint8_t option_break_off = DATA_FILE_OPTION_BREAK_OFF;
static_assert(option_break_off == keyquill::data_file::option_break_off);
static_assert(DATA_FILE_OPTION_STAY_RESIDENT == keyquill::data_file::option_stay_resident);
static_assert(toggle_position == keyquill::data_file::toggle_offset + 1);
static_assert(region_position == keyquill::data_file::head_size + 1);

// The request goes on to the previous handler with the caller's own AX,
// which the driver kept: the word carries nothing.
inline constexpr Outcome pass_through = outcome(ACTION_PASS_THROUGH, 0);

template <class M>
struct KeyboardFilter {
    static Outcome request(uint16_t ax)
    {
        ResidentState& s = M::state();
        const uint8_t function = uint8_t(ax >> 8);
        if (s.state_flags & FLAG_DETACHED) return pass_through;
        if (s.state_flags & FLAG_BREAK_WORD) {
            s.key_as_read = ax;  // the caller's AX, for when the word is out of the way
            return outcome(ACTION_CHECK_KEY, 0x01);
        }
        const uint8_t served = served_function(function);
        if (s.state_flags & FLAG_PLAYING) {
            s.remembered_function = function;
            if (served == 0) return playback_read();
            if (served == 1) return playback_check();
            return pass_through;
        }
        if (served == 0) {
            // reads with the caller's own function: 0, or 10h with the switch
            s.remembered_function = function;
            return outcome(ACTION_READ_KEY, function);
        }
        return pass_through;
    }

    // A key word the previous handler returned for a read. With the
    // enhanced-keyboard switch a read made with 10h looks the key up in its
    // function-0 form (function_0_form.hpp), and a key that starts nothing
    // goes back as it was read.
    static Outcome key_arrived(uint16_t as_read)
    {
        ResidentState& s = M::state();
        const bool read_with_10h = s.remembered_function == enhanced_read;
        // The stretch has no byte to spare for an F0h test: such a word is
        // never looked up (the BIOSes seen give it as 00h; no key of the
        // vocabulary has its form).
        if (read_with_10h && uint8_t(as_read) == enhanced_only_ascii) return outcome(ACTION_ANSWER_READ, as_read);
        const uint16_t key = read_with_10h ? keyquill::function_0_form(as_read) : as_read;
        if (uint8_t(key) >= first_plain_ascii) return outcome(ACTION_ANSWER_READ, as_read);
        if (key == M::word(toggle_position)) {
            // consumed both ways: the same read waits for the next key
            M::toggle_flags(FLAG_MACROS_OFF);
            return outcome(ACTION_READ_KEY, s.remembered_function);
        }
        uint16_t p = region_position;
        for (uint16_t n = uint16_t(M::word(length_position) / 2); n != 0;) {
            if (M::word(p) == key) return start_macro(as_read, p);
            // pass the declaration: up to and including its 0 word
            uint16_t w;
            do {
                w = M::word(p);
                p = uint16_t(p + 2);
            } while (--n != 0 && w != 0);
        }
        return outcome(ACTION_ANSWER_READ, as_read);
    }

    // The previous handler's answer to the check while a break's word is
    // due: that word waiting (0000h, ZF clear) is read and dropped; anything
    // else stays for the request.
    static Outcome break_word_checked(bool waiting, uint16_t key)
    {
        if (waiting && key == 0) return outcome(ACTION_DROP_KEY, 0x00);
        return break_word_dropped();
    }

    // The word is out of the way (or was never there): the caller's request
    // is served from the start.
    static Outcome break_word_dropped()
    {
        M::clear_flags(FLAG_BREAK_WORD);
        return request(M::state().key_as_read);
    }

private:
    static constexpr uint8_t enhanced_read = 0x10, enhanced_only_ascii = 0xF0;

    // 10h and 11h count as 0 and 1 with the enhanced-keyboard switch.
    static uint8_t served_function(uint8_t function)
    {
        const uint8_t enhanced = M::state().enhanced;
        return enhanced && (function == 0x10 || function == 0x11) ? uint8_t(function ^ enhanced) : function;
    }

    static Outcome start_macro(uint16_t key, uint16_t position)
    {
        ResidentState& s = M::state();
        if (s.state_flags & FLAG_MACROS_OFF) return outcome(ACTION_ANSWER_READ, key);
        s.playback_cursor = position;
        M::set_flags(FLAG_PLAYING);
        // A Ctrl-Break between here and the vector write still reaches the
        // previous handler; the break handler can only see a whole vector.
        M::interrupts_off();
        s.previous_break = M::break_vector();
        if (!(s.options & option_break_off)) M::set_break_vector(M::break_handler());
        M::interrupts_on();
        // served as a read with the function it was read with
        return playback_read();
    }

    // The word after the cursor, or 0 where the declaration region ends:
    // a region whose last macro lacks its terminator ends there.
    static uint16_t word_after_cursor()
    {
        const uint16_t next = uint16_t(M::state().playback_cursor + 2);
        if (uint16_t(next - region_position) >= M::word(length_position)) return 0;
        return M::word(next);
    }

    static Outcome playback_read()
    {
        const uint16_t w = word_after_cursor();
        M::state().playback_cursor = uint16_t(M::state().playback_cursor + 2);
        if (w != 0) return outcome(ACTION_ANSWER_READ, w);
        return end_of_macro();
    }

    static Outcome playback_check()
    {
        const uint16_t w = word_after_cursor();
        if (w != 0) return outcome(ACTION_ANSWER_CHECK, w);
        return end_of_macro();
    }

    static Outcome end_of_macro()
    {
        ResidentState& s = M::state();
        // Only one of the break handler and this test puts the vector back.
        // Playing ends first, with interrupts off: the break handler, which
        // the player calls to put the vector back, then leaves no break's
        // word due; a break just before keeps its own.
        M::interrupts_off();
        M::clear_flags(FLAG_PLAYING);
        if (M::break_vector() == M::break_handler()) M::set_break_vector(s.previous_break);
        M::interrupts_on();
        return request(uint16_t(s.remembered_function << 8));
    }
};

}  // namespace filter
