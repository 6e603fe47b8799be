// The BIOS keyboard service over the scripted key queue, as an enhanced
// keyboard's BIOS answers (bios_keys.hpp), and Ctrl-Break as the keyboard
// interrupt issues it (with Break::bios, as a real BIOS does around it).
#include "bios_keys.hpp"
#include "machine_impl.hpp"

namespace machine {

namespace {
constexpr uint16_t flag_zf = 0x0040, flag_if = 0x0200;
constexpr size_t bios_buffer_keys = 15;  // what the BIOS's 32-byte ring holds
constexpr uint32_t bios_break_flag = 0x471;  // 0040:0071h, bit 7: Ctrl-Break was pressed
}  // namespace

void Machine::Impl::bios_keyboard()
{
    switch (ah()) {
    case 0x00:
    case 0x01:
    case 0x10:
    case 0x11: {
        const bool enhanced = (ah() & 0x10) || setup.bios_answers_0_as_10h;
        std::optional<uint16_t> key;
        while (!keys.empty() && !(key = key_as_given(keys.front(), enhanced))) keys.pop_front();
        if ((ah() & 0x0F) == 0) {
            if (!key) {
                // Ends the run; running on repeats the request from the stub.
                set(UC_X86_REG_IP, uint16_t(reg(UC_X86_REG_IP) - 2));
                stop(Ending::waiting_for_key);
                return;
            }
            set(UC_X86_REG_AX, *key);
            keys.pop_front();
            return;
        }
        // The BIOS answers a check with interrupts enabled.
        if (!key) {
            set_frame_flags(frame_flags() | flag_zf | flag_if);
        } else {
            set(UC_X86_REG_AX, *key);
            set_frame_flags((frame_flags() & ~flag_zf) | flag_if);
        }
        return;
    }
    case 0x02: set_al(rd8(0x417)); return;
    case 0x12: set(UC_X86_REG_AX, rd16(0x417)); return;
    case 0x05:
        if (keys.size() >= bios_buffer_keys) {
            set_al(1);
        } else {
            keys.push_back(reg(UC_X86_REG_CX));
            set_al(0);
        }
        return;
    default: return;
    }
}

// The BIOS's own INT 1Bh: stands for DOS's console driver too, which marks
// the break for the next console request.
void Machine::Impl::bios_break()
{
    ++out.breaks_to_bios;
    break_flag = true;
}

// The keyboard interrupt, before its INT 1Bh: the break it serves is the
// first one due that it has not served yet. A real BIOS empties its buffer
// and sets bit 7 of 0040:0071h first.
void Machine::Impl::keyboard_irq()
{
    breaks_taken.resize(breaks.size());
    for (size_t i = 0; i < breaks.size(); ++i) {
        if (!breaks_done[i] || breaks_taken[i]) continue;
        breaks_taken[i] = true;
        if (breaks[i].bios) {
            keys.clear();
            wr8(bios_break_flag, uint8_t(rd8(bios_break_flag) | 0x80));
            break_word_due = i;
        }
        return;
    }
}

// After its INT 1Bh a real BIOS stores the key word 0000h in its buffer;
// what is typed after the break comes behind it.
void Machine::Impl::after_keyboard_irq()
{
    if (!break_word_due) return;
    const Break& b = breaks[*break_word_due];
    break_word_due.reset();
    keys.push_back(0x0000);
    keys.insert(keys.end(), b.typed_after.begin(), b.typed_after.end());
}

// An INT 16h instruction of a program: a Ctrl-Break due before it arrives
// first (as if the key came just before the instruction), then the request
// is dispatched and timed.
void Machine::Impl::program_key_request(uint16_t ip)
{
    uint16_t cs = reg(UC_X86_REG_CS);
    unsigned n = key_requests_seen + 1;
    for (size_t i = 0; i < breaks.size(); ++i) {
        if (breaks_done[i] || breaks[i].before_key_request != n) continue;
        breaks_done[i] = true;
        if (reg(UC_X86_REG_FLAGS) & flag_if) {
            raise(9, cs, uint16_t(ip - 2));
            return;
        }
        irq_pending = true;
    }
    key_requests_seen = n;
    KeyRequest r;
    r.ax_in = reg(UC_X86_REG_AX);
    r.issued_at = count;
    out.key_requests.push_back(r);
    open_requests.push_back({linear(cs, ip), reg(UC_X86_REG_SP), out.key_requests.size() - 1, range_hits});
    raise(0x16, cs, ip);
}

}  // namespace machine
