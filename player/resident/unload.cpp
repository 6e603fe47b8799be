// Unload sequence: take the filter out of the keyboard vector, put back a
// break handler left in place by a playing macro, release the data block
// once, end. Safe to run twice for one load: after Ctrl-C ended the
// player's program it runs again when the player resumes after 4B00h.
#include "player/resident/unload.hpp"
#include "player/resident/own_vectors.hpp"
#include "player/resident/resident_globals.hpp"
#include "player/resident/messages.hpp"
#include "dos/cpu.hpp"
#include "dos/requests.hpp"
#include "dos/psp.hpp"

uint16_t release_block(uint16_t segment)
{
    uint16_t ax;
    return dos::release_fails(segment, ax) ? ax : 0;
}

namespace {

// Gives the data block back, once: DOS's error code, or 0 (also when the
// player holds no block).
uint16_t release_data_block()
{
    const uint16_t block = resident_state.data_segment;
    if (!block) return 0;
    resident_state.data_segment = 0;
    return release_block(block);
}

// Another program hooked INT 16h above the filter and may still pass
// requests down to it: the filter turns into a pure pass-through and the
// kept part stays resident; only the data block and environment go back.
[[noreturn]] void detach()
{
    asm volatile("orb %1, %0" : "+m"(resident_state.state_flags) : "i"(FLAG_DETACHED));
    release_data_block();
    release_block(psp_environment_segment);
    stay_resident();
}

}  // namespace

void unload_sequence()
{
    ResidentState& s = resident_state;
    const VectorTable vectors;
    if (!(s.unload_flags & UNLOAD_KEYBOARD_BACK) &&
        vectors.put_back_if_ours(keyboard_vector, keyboard_filter, s.previous_keyboard))
        s.unload_flags |= UNLOAD_KEYBOARD_BACK;
    vectors.put_back_if_ours(break_vector, break_handler, s.previous_break);
    // still not back: another program hooked INT 16h above the filter
    if (!(s.unload_flags & UNLOAD_KEYBOARD_BACK)) {
        // Ctrl-C in the player's program: end that program only; the
        // player decides again when it resumes.
        if (s.unload_flags & UNLOAD_IN_PROGRAM) plain_end();
        detach();
    }
    release_and_end();
}

void release_and_end()
{
    if (const uint16_t error = release_data_block()) memory_error(error);
    plain_end();
}

// The exit code in AL, the function (4Ch, or 31h with the paragraphs to
// keep in DX) put into the code.
void plain_end() { dos::terminate(uint8_t(resident_state.exit_code | resident_state.options)); }

void stay_resident()
{
    // DOS keeps a resident program's files open: standard output redirected
    // to a file would never be finished. Handles 4 down to 0 are closed
    // (a console handle closed here only drops the player's share of it).
    dos::close_down_from(4);
    dos::keep(uint8_t(resident_state.exit_code | resident_state.options), kept_paragraph_count());
}
