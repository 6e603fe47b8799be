// KEYTEST.COM: performs the INT 16h requests its command tail lists and
// prints one line per answer, so tests can see exactly what a program
// waiting for keys receives and whether its registers survived.
//
// Words of the tail (hex): 0 read, 1 check, 2 shift status, 10 extended
// read, 11 extended check, 5=KKKK store key word KKKK in the BIOS buffer.
// Each answer prints "FF AX=XXXX[ ZF=z] KEPT" or "... CHANGED: names".
// P waits for a key in a real BIOS's buffer (segment 40h) and prints the word
// stored at its head, left there for the next request: "BUF=XXXX" (the
// emulated PC keeps its keys elsewhere: there P waits for ever).
#include <cstdint>
#include "services.hpp"

struct [[gnu::packed]] Registers {
    uint16_t ax;
    uint32_t ebx, ecx, edx, esi, edi;
    uint16_t flags;
    uint32_t ebp;
    uint16_t esp_moved, ds, es, fs, gs, ss;
};
static_assert(sizeof(Registers) == 40);

extern "C" [[gnu::regparm(3)]] void keytest_probe(uint16_t ax, uint16_t cx, Registers* out);
extern "C" uint16_t keytest_buffer_head();

namespace {

char line[64];
char* at;

void put(char c) { *at++ = c; }
void put(const char* s) { while (*s) put(*s++); }

void put_hex(uint16_t v, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        put("0123456789ABCDEF"[(v >> shift) & 15]);
}

int hex_digit(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c |= 0x20;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads hex digits at p; returns the value and moves p past them.
uint16_t read_hex(const uint8_t*& p)
{
    uint16_t v = 0;
    for (int d; (d = hex_digit(*p)) >= 0; ++p) v = uint16_t(v << 4 | d);
    return v;
}

void report(uint8_t function, const Registers& r)
{
    const bool check = function == 1 || function == 0x11;
    at = line;
    put_hex(function, 2);
    put(" AX=");
    put_hex(r.ax, 4);
    if (check) {
        put(" ZF=");
        put(r.flags & 0x40 ? '1' : '0');
    }
    // Everything but AX must come back; a check also owns ZF (and the
    // BIOS enables interrupts), so its flags are not compared.
    struct { const char* name; bool kept; } regs[] = {
        {"EBX", r.ebx == 0xB3B2B1B0}, {"ECX", (r.ecx & 0xFFFF0000) == 0xC3C20000},
        {"EDX", r.edx == 0xD3D2D1D0}, {"ESI", r.esi == 0x53525150},
        {"EDI", r.edi == 0xE3E2E1E0}, {"EBP", r.ebp == 0x7B7A7978},
        {"ESP", r.esp_moved == 0},    {"DS", r.ds == r.ss},
        {"ES", r.es == r.ss},         {"FS", r.fs == 0x1357},
        {"GS", r.gs == 0x2468},       {"FL", check || (r.flags & 0x0FD5) == 0x0AD5},
    };
    bool all = true;
    for (auto& reg : regs) all = all && reg.kept;
    if (all) {
        put(" KEPT");
    } else {
        put(" CHANGED:");
        for (auto& reg : regs)
            if (!reg.kept) {
                put(' ');
                put(reg.name);
            }
    }
    put("\r\n$");
    sys::print_string(line);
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
        if ((*p | 0x20) == 'p') {
            ++p;
            at = line;
            put("BUF=");
            put_hex(keytest_buffer_head(), 4);
            put("\r\n$");
            sys::print_string(line);
            continue;
        }
        uint8_t function = uint8_t(read_hex(p));
        uint16_t cx = 0;
        if (*p == '=') {
            ++p;
            cx = read_hex(p);
        }
        while (p < end && *p != ' ') ++p;  // ignore the rest of a bad word
        Registers r;
        keytest_probe(uint16_t(function << 8), cx, &r);
        report(function, r);
    }
    sys::exit(0);
}
