// MPROBE.COM: performs the DOS requests its command tail lists, one word
// each (an operation letter and its argument), and prints one line per
// answer: "<op>=<hex value>" or "<op>!<decimal DOS code>". Lets the machine
// tests watch every service and every injected fault from a real program.
//
//   c/C<name> create (C: read-only)   o<name> open to read   u<name> open read/write
//   w<hex n>  write n pattern bytes    r<hex n> read, prints the bytes
//   R<hex n>  read into the fixed buffer   I<hex n> read into the last block at 10h
//   p<hex n>  seek from start          e        seek to end
//   s set stamp 1234h 2345h   g get stamp   x close   d<name> delete
//   a<hex n> allocate   f[hex seg] free that or the last block   z<hex n> resize own block
//   m the largest free block, in paragraphs
//   k read key (08h)   l<hex n> line input   v version   T tail   F FCBs   N environment
//   B<0|1> hook INT 23h (0: IRET, 1: RETF with CF)   Y<answer> hook INT 24h (+10h: calls 19h
//   first, +20h: 0Bh)   y its frame
//   b INT 23h and 24h counters   E<name> run name with the rest of the tail, then stop
//   q<hex n> exit with code n   t<hex n> stay resident keeping n paragraphs
//   K close handles 4 down to 0 (the player's close before it stays resident)
//   V<hex n> the vector n, as "V=segment:offset"
// Words starting with any other letter are skipped (they fill the FCBs).
// Every request is the one the programs ship: the service API, the DOS
// requests and the player's vector table.
#include <cstdint>
#include "dos/cpu.hpp"
#include "dos/psp.hpp"
#include "dos/requests.hpp"
#include "tests/support/probe_vectors.hpp"
#include "services.hpp"

extern "C" {
void probe_critical();
void probe_break();
[[gnu::regparm(3)]] uint16_t probe_exec(const char* name, ExecuteBlock* block);
extern uint16_t probe_frame[15];
extern uint16_t probe_critical_calls, probe_break_calls;
extern uint8_t probe_answer, probe_break_mode;
}

namespace {

uint8_t buffer[512];
char name[80];
uint16_t handle;
uint16_t block;
constexpr uintptr_t block_offset = 0x10;  // where I reads into the block

void put(char c) { sys::print_char(c); }

void put_hex(uint16_t v)
{
    for (int shift = 12; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(v >> shift) & 15]);
}

void put_dec(uint16_t v)
{
    if (v >= 10) put_dec(uint16_t(v / 10));
    put(char('0' + v % 10));
}

void answer(char op, uint16_t value, uint16_t error)
{
    put(op);
    if (error) {
        put('!');
        put_dec(error);
    } else {
        put('=');
        put_hex(value);
    }
}

void end_line()
{
    put('\r');
    put('\n');
}

uint16_t hex_arg(const uint8_t* p, const uint8_t* end)
{
    uint16_t v = 0;
    for (; p < end; ++p) {
        uint8_t c = *p | 0x20;
        v = uint16_t(v << 4 | (c <= '9' ? c - '0' : c - 'a' + 10));
    }
    return v;
}

void name_arg(const uint8_t* p, const uint8_t* end)
{
    int i = 0;
    while (p < end && i < 79) name[i++] = char(*p++);
    name[i] = 0;
}

uint16_t own_segment() { return sys::code_segment(); }

// A byte of another segment; only the probe reads one (the environment).
uint8_t far_byte(uint16_t segment, uint16_t offset)
{
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(segment), "b"(offset) : "memory");
    return v;
}

// The FCB's drive and 11 name bytes, as "d:NNNNNNNNEEE".
void put_fcb(const uint8_t* fcb)
{
    put(char('0' + fcb[0]));
    put(':');
    for (int i = 1; i < 12; ++i) put(char(fcb[i]));
}

}  // namespace

void program_main()
{
    const uint8_t* tail = sys::command_tail();
    const uint8_t* p = tail + 1;
    const uint8_t* end = p + tail[0];
    while (p < end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const uint8_t* word = p;
        while (p < end && *p != ' ') ++p;
        char op = char(*word);
        const uint8_t* arg = word + 1;
        uint16_t n = hex_arg(arg, p);
        name_arg(arg, p);
        sys::Result r{0, 0};
        switch (op) {
        case 'c': r = sys::create(name, 0); handle = r.value; break;
        case 'C': r = sys::create(name, 1); handle = r.value; break;
        case 'o': r = sys::open(name, 0); handle = r.value; break;
        case 'u': r = sys::open(name, 2); handle = r.value; break;
        case 'w':
            for (uint16_t i = 0; i < sizeof buffer; ++i) buffer[i] = uint8_t('a' + i % 26);
            r = sys::write(handle, buffer, n);
            break;
        case 'r':
            r = sys::read(handle, buffer, n);
            answer(op, r.value, r.error);
            if (!r.error) {
                put(' ');
                for (uint16_t i = 0; i < r.value; ++i) put(char(buffer[i]));
            }
            end_line();
            continue;
        case 'R': {
            uint16_t ax;
            const bool failed = dos::read_fixed_fails(handle, buffer, n, ax);
            answer(op, ax, failed ? ax : 0);
            if (!failed) {
                put(' ');
                for (uint16_t i = 0; i < ax; ++i) put(char(buffer[i]));
            }
            end_line();
            continue;
        }
        case 'I': {
            uint16_t ax;
            const bool failed = dos::read_into_fails(block, handle, reinterpret_cast<const void*>(block_offset), n, ax);
            answer(op, ax, failed ? ax : 0);
            if (!failed) {
                put(' ');
                for (uint16_t i = 0; i < ax; ++i) put(char(far_byte(block, uint16_t(block_offset + i))));
            }
            end_line();
            continue;
        }
        case 'p': {
            sys::SeekResult s = sys::seek(handle, sys::seek_from::start, n);
            r = {uint16_t(s.position), s.error};
            break;
        }
        case 'e': {
            // the constant form: method and zero offset as immediates
            uint16_t ax, dx;
            if (dos::move_pointer_fails(handle, sys::seek_from::end, 0, ax, dx)) r.error = ax;
            else r.value = ax;
            break;
        }
        case 's': r.error = sys::set_stamp(handle, {0x1234, 0x2345}); break;
        case 'g': {
            sys::Stamp st{};
            r.error = sys::get_stamp(handle, st);
            answer(op, st.time, r.error);
            put(' ');
            put_hex(st.date);
            end_line();
            continue;
        }
        case 'x': r.error = sys::close(handle); break;
        case 'd': r.error = sys::remove(name); break;
        case 'a': {
            uint16_t ax;
            if (dos::allocate_fails(n, ax)) r.error = ax;
            else r.value = block = ax;
            break;
        }
        case 'f': {
            uint16_t ax;
            if (dos::release_fails(arg < p ? n : block, ax)) r.error = ax;
            break;
        }
        case 'm': r.value = dos::largest_free_block(); break;
        case 'z': {
            uint16_t ax;
            if (dos::resize_own_block_fails(n, ax)) r.error = ax;
            break;
        }
        case 'K': dos::close_down_from(4); break;
        case 'V': {
            const uint16_t at = uint16_t(uint8_t(n) * 4);
            put('V');
            put('=');
            put_hex(uint16_t(far_byte(0, uint16_t(at + 2)) | far_byte(0, uint16_t(at + 3)) << 8));
            put(':');
            put_hex(uint16_t(far_byte(0, at) | far_byte(0, uint16_t(at + 1)) << 8));
            end_line();
            continue;
        }
        case 'k': r.value = sys::read_key(); break;
        case 'l': {
            buffer[0] = uint8_t(n);
            sys::line_input(buffer);
            answer(op, buffer[1], 0);
            put(' ');
            for (int i = 0; i < buffer[1]; ++i) put(char(buffer[2 + i]));
            end_line();
            continue;
        }
        case 'v': r.value = sys::dos_major_version(); break;
        case 'T':
            put('T');
            put('=');
            put('[');
            for (int i = 0; i < psp_command_tail[0]; ++i) put(char(psp_command_tail[1 + i]));
            put(']');
            end_line();
            continue;
        case 'F':
            put('F');
            put('=');
            put_fcb(psp_fcb1);
            put(' ');
            put_fcb(psp_fcb2);
            end_line();
            continue;
        case 'N': {
            // The first environment string.
            put('N');
            put('=');
            for (uint16_t i = 0; i < 64; ++i) {
                uint8_t c = far_byte(psp_environment_segment, i);
                if (!c) break;
                put(char(c));
            }
            end_line();
            continue;
        }
        case 'B':
            probe_break_mode = uint8_t(n);
            sys::interrupts_off();
            VectorTable().point_at_us(ctrl_c_vector, probe_break);
            sys::interrupts_on();
            break;
        case 'Y':
            probe_answer = uint8_t(n);
            sys::interrupts_off();
            VectorTable().point_at_us(critical_vector, probe_critical);
            sys::interrupts_on();
            break;
        case 'y':
            put('y');
            put('=');
            for (uint16_t w : probe_frame) {
                put_hex(w);
                put(' ');
            }
            end_line();
            continue;
        case 'b': r.value = uint16_t(probe_break_calls << 8 | probe_critical_calls); break;
        case 'E': {
            // The child's tail: everything after this word, in DOS form.
            uint8_t* child = buffer + 256;
            uint16_t len = uint16_t(end - p);
            child[0] = uint8_t(len);
            for (uint16_t i = 0; i < len; ++i) child[1 + i] = p[i];
            child[1 + len] = '\r';
            uint16_t seg = own_segment();
            ExecuteBlock eb{0, {uint16_t(reinterpret_cast<uintptr_t>(child)), seg}, {0x5C, seg}, {0x6C, seg}};
            r.error = probe_exec(name, &eb);
            p = end;
            break;
        }
        case 'q': sys::exit(uint8_t(n));
        case 't': dos::keep(0, n);
        default: continue;  // a word for the FCBs, not an operation
        }
        answer(op, r.value, r.error);
        end_line();
    }
    if (sys::dos_major_version() < 2) sys::exit_dos1();
    sys::exit(0);
}
