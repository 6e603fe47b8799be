// The keyboard filter bound to the real machine: the data block through FS
// and the 1Bh vector in the vector table through GS (the entry stub sets
// both), the state flags by single-instruction read-modify-writes (the
// break handler may strike between any two). This file's code lies inside
// the filter code stretch.
#include "player/resident/keyboard_filter.hpp"
#include "player/resident/resident_globals.hpp"
#include <bit>
#include "dos/far.hpp"

namespace {

constexpr uint16_t break_vector_offset = 0x1B * 4;

// A vector as one 32-bit word, offset low and segment high: read, compared
// and written whole.
struct VectorWord {
    uint32_t value;
    VectorWord(uint32_t v) : value(v) {}
    VectorWord(FarAddress a) : value(std::bit_cast<uint32_t>(a)) {}
    operator FarAddress() const { return std::bit_cast<FarAddress>(value); }
    bool operator==(const VectorWord&) const = default;
};

struct DosMachine {
    static ResidentState& state() { return resident_state; }
    // FS: the data block.
    static uint16_t word(uint16_t position)
    {
        uint16_t v;
        if (__builtin_constant_p(position))
            asm volatile("movw %%fs:%c1, %0" : "=r"(v) : "i"(position) : "memory");
        else
            asm volatile("movw %%fs:(%1), %0" : "=r"(v) : "b"(position) : "memory");
        return v;
    }
    static VectorWord break_vector()
    {
        uint32_t v;
        asm volatile("movl %%gs:%c1, %0" : "=r"(v) : "i"(break_vector_offset) : "memory");
        return v;
    }
    static void set_break_vector(VectorWord to)
    {
        asm volatile("movl %0, %%gs:%c1" : : "r"(to.value), "i"(break_vector_offset) : "memory");
    }
    static VectorWord break_handler()
    {
        uint32_t v;
        asm("movw %%cs, %w0\n\tshll $16, %0\n\tmovw %1, %w0" : "=r"(v) : "i"(&::break_handler));
        return v;
    }
    static void interrupts_off() { sys::interrupts_off(); }
    static void interrupts_on() { sys::interrupts_on(); }
    static void set_flags(uint8_t bits) { asm volatile("orb %1, %0" : "+m"(resident_state.state_flags) : "qi"(bits)); }
    static void clear_flags(uint8_t bits)
    {
        asm volatile("andb %1, %0" : "+m"(resident_state.state_flags) : "qi"(uint8_t(~bits)));
    }
    static void toggle_flags(uint8_t bits)
    {
        asm volatile("xorb %1, %0" : "+m"(resident_state.state_flags) : "qi"(bits));
    }
};

using Filter = filter::KeyboardFilter<DosMachine>;

}  // namespace

// Called by the entry stub on the filter's own stack: action in the high
// half of EAX, the word in the low half.
extern "C" [[gnu::externally_visible]] uint32_t filter_request(uint16_t ax) { return Filter::request(ax); }
extern "C" [[gnu::externally_visible]] uint32_t filter_key(uint16_t key) { return Filter::key_arrived(key); }
