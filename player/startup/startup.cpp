// Start-up from the memory shrink on: data block, hooks, then the program
// or staying resident.
#include "player/startup/startup.hpp"
#include <bit>
#include "player/resident/own_vectors.hpp"
#include "player/resident/resident_globals.hpp"
#include "player/resident/unload.hpp"
#include "player/startup/messages.hpp"
#include "dos/far.hpp"
#include "services.hpp"

namespace {

constexpr uint8_t option_break_off = DATA_FILE_OPTION_BREAK_OFF;

// The data block's paragraphs: the early start-up lets only an odd size
// through, never a multiple of 16, so size / 16 + 1 (no wrap near 64 KB).
uint16_t data_paragraphs(uint16_t odd_size) { return uint16_t((odd_size >> 4) + 1); }

// DOS read (3Fh) into the player's own segment, or with DS switched to
// another one (loaded straight from its cell): whether DOS set carry, and AX (the error code then). The
// offset and, where it is one, the count are constants put into the code.
// Both share the asm text; operands: 0 AX, 1 carry, 2 the handle, 3 the
// offset, 4 the count.
#define PLAYER_READ_3F "movb $0x3F, %%ah\n\tmovw %3, %%dx\n\tmovw %w4, %%cx\n\tint $0x21"

[[gnu::always_inline]] inline bool read_here_fails(uint16_t handle, const void* offset, uint16_t count, uint16_t& ax)
{
    bool failed;
    asm volatile(PLAYER_READ_3F
                 : "=&a"(ax), "=@ccc"(failed) : "b"(handle), "i"(offset), "ri"(count) : "ecx", "edx", "memory");
    return failed;
}

[[gnu::always_inline]] inline bool read_to_fails(uint16_t handle, const uint16_t& segment, const void* offset,
                                                 uint16_t count, uint16_t& ax)
{
    bool failed;
    asm volatile("pushw %%ds\n\tmovw %w5, %%ds\n\t" PLAYER_READ_3F "\n\tpopw %%ds"
                 : "=&a"(ax), "=@ccc"(failed) : "b"(handle), "i"(offset), "ri"(count), "m"(segment)
                 : "ecx", "edx", "memory");
    return failed;
}

// DOS close (3Eh), and the move of the file pointer (42h) to the start:
// whether DOS set carry, and AX (the error code then).
[[gnu::always_inline]] inline bool close_fails(uint16_t handle, uint16_t& ax)
{
    bool failed;
    asm volatile("movb $0x3E, %%ah\n\tint $0x21" : "=&a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
    return failed;
}

[[gnu::always_inline]] inline bool rewind_fails(uint16_t handle, uint16_t& ax)
{
    bool failed;
    asm volatile("movw $0x4200, %%ax\n\txorw %%cx, %%cx\n\txorw %%dx, %%dx\n\tint $0x21"
                 : "=&a"(ax), "=@ccc"(failed) : "b"(handle) : "ecx", "edx", "memory");
    return failed;
}
#undef PLAYER_READ_3F

// The data block's first word, through FS with its offset (0) in the code.
[[gnu::always_inline]] inline void set_first_word(uint16_t segment, uint16_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovw %1, %%fs:0" : : "r"(segment), "r"(value) : "memory");
}

// A DOS request that takes AH and BX only (48h allocate, 4Ah resize, whose
// ES is the player's own segment while C++ runs): whether
// DOS set carry, and AX as DOS left it (the error code, or the value).
[[gnu::always_inline]] inline bool dos_fails(uint8_t function, uint16_t bx, uint16_t& ax)
{
    bool failed;
    asm volatile("movb %3, %%ah\n\tint $0x21" : "=@ccc"(failed), "=&a"(ax) : "b"(bx), "i"(function) : "memory");
    return failed;
}

// Whether a step failed; e: DOS's error code then.
bool load_fails(uint16_t handle, uint16_t size, uint16_t& e)
{
    return rewind_fails(handle, e) || read_here_fails(handle, &resident_state.options, 1, e) ||
           read_to_fails(handle, resident_state.data_segment, reinterpret_cast<const void*>(2), uint16_t(size - 1), e) ||
           close_fails(handle, e);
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
    if (dos_fails(0x4A, kept_paragraph_count(), block) || dos_fails(0x48, data_paragraphs(size), block)) {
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
