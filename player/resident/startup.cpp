// Start-up from the memory shrink on: data block, hooks, then the program
// or staying resident.
#include "player/resident/startup.hpp"
#include <bit>
#include "player/resident/own_vectors.hpp"
#include "player/resident/resident_globals.hpp"
#include "player/resident/unload.hpp"
#include "player/resident/messages.hpp"
#include "dos/cpu.hpp"
#include "dos/requests.hpp"

namespace {

constexpr uint8_t option_break_off = DATA_FILE_OPTION_BREAK_OFF;

// The data block's paragraphs: the early start-up lets only an odd size
// through, never a multiple of 16, so size / 16 + 1 (no wrap near 64 KB).
uint16_t data_paragraphs(uint16_t odd_size) { return uint16_t((odd_size >> 4) + 1); }

// The data block's first word, through FS with its offset (0) in the code.
[[gnu::always_inline]] inline void set_first_word(uint16_t segment, uint16_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovw %1, %%fs:0" : : "r"(segment), "r"(value) : "memory");
}

// Whether a step failed; e: DOS's error code then.
bool load_fails(uint16_t handle, uint16_t size, uint16_t& e)
{
    uint16_t position_high;
    return dos::move_pointer_fails(handle, 0, 0, e, position_high) ||
           dos::read_fixed_fails(handle, &resident_state.options, 1, e) ||
           dos::read_into_fails(resident_state.data_segment, handle, reinterpret_cast<const void*>(2),
                                uint16_t(size - 1), e) ||
           dos::close_fails(handle, e);
}

// The most recent keyboard hook is a working copy of this player when the
// bytes it points at match this copy's filter code stretch and that copy is
// not detached (a pass-through that plays no macros); its state flags lie
// at the same offset in every copy.
bool already_installed(FarAddress hook)
{
    bool same;
    // ES:DI from the hook (offset low, segment high), DS:SI our stretch
    asm volatile("pushw %%es\n\tpushl %1\n\tpopw %%di\n\tpopw %%es\n\t"
                 "movw $filter_stretch_start, %%si\n\tmovw $filter_stretch_length, %%cx\n\t"
                 "repe cmpsb\n\tjne 1f\n\ttestb %2, %%es:%c3\n1:\tpopw %%es"
                 : "=@ccz"(same)
                 : "r"(std::bit_cast<uint32_t>(hook)), "i"(FLAG_DETACHED), "i"(&resident_state.state_flags)
                 : "esi", "edi", "ecx", "memory");
    return same;
}

}  // namespace

void continue_startup(uint16_t handle, uint16_t size)
{
    ResidentState& s = resident_state;
    // the player's own block (ES) shrinks to the kept part
    uint16_t block;  // DOS's answers: an error code, then the data block's segment
    if (dos::resize_own_block_fails(kept_paragraph_count(), block) ||
        dos::allocate_fails(data_paragraphs(size), block)) {
        memory_error(block);
        plain_end();
    }
    s.data_segment = block;
    set_first_word(block, uint16_t(size - 3));
    if (uint16_t e; load_fails(handle, size, e)) {
        file_error(e, data_file_name());
        release_and_end();
    }
    asm("orb %1, %0" : "+m"(s.options) : "q"(s.switches));  // an OR into memory: no copy to write back

    // From reading the keyboard vector to hooking all three, nothing may
    // slip in between: no interrupts.
    sys::interrupts_off();
    const VectorTable vectors;
    const FarAddress hook = vectors[keyboard_vector];
    if ((!(s.options & option_break_off) || (s.options & option_stay_resident)) && already_installed(hook)) {
        sys::interrupts_on();
        report(message::already_installed);
        release_and_end();
    }
    s.previous_keyboard = hook;
    s.previous_critical = vectors[critical_vector];
    vectors.point_at_us(keyboard_vector, keyboard_filter);
    vectors.point_at_us(ctrl_c_vector, unload_entry);
    vectors.point_at_us(critical_vector, critical_error_wrapper);
    sys::interrupts_on();

    if (s.options & option_stay_resident) {
        if (const uint16_t e = release_block(psp_environment_segment)) {
            memory_error(e);
            unload_sequence();
        }
        // The data block stays allocated to the player on its own: asking
        // 31h to keep a size that spans it would grow the block over the
        // data block's own arena header (DOSBox then corrupts its chain).
        stay_resident();
    }
    run_program();
}

void after_program(uint16_t error)
{
    // A load the critical-error wrapper aborted ends without a message.
    if (error && !(resident_state.unload_flags & UNLOAD_LOAD_ABORTED))
        file_error(error, reinterpret_cast<const char*>(uintptr_t(resident_state.program_name)));
    unload_sequence();
}
