// The PC speaker's two ports, enough to hear a beep: timer channel 2's
// divisor (43h mode, then 42h low and high byte) and port 61h's gate and
// data bits. Other ports read 0 and take writes silently.
#include "machine_impl.hpp"

namespace machine {

namespace {
constexpr uint8_t speaker_on = 0x03;
constexpr uint8_t latch_both_bytes = 0x30;
}  // namespace

void Machine::Impl::port_out(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x43:
        if ((value >> 6) == 2 && (value & latch_both_bytes) == latch_both_bytes) timer2_high_next = false;
        return;
    case 0x42:
        if (timer2_high_next) timer2_divisor = uint16_t((timer2_divisor & 0x00FF) | value << 8);
        else timer2_divisor = uint16_t((timer2_divisor & 0xFF00) | value);
        timer2_high_next = !timer2_high_next;
        return;
    case 0x61:
        if ((value & speaker_on) == speaker_on && (port61 & speaker_on) != speaker_on) out.tones.push_back(timer2_divisor);
        port61 = value;
        return;
    default: return;
    }
}

uint8_t Machine::Impl::port_in(uint16_t port) const
{
    return port == 0x61 ? port61 : 0;
}

}  // namespace machine
