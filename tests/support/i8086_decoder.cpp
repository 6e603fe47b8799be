#include "tests/support/i8086_decoder.hpp"

namespace i8086 {

namespace {

// One instruction being read: the position, the prefixes seen and the
// first reason it is beyond the 8086.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool wide_operand = false;  // 66h: 32-bit immediates and offsets
    bool wide_address = false;  // 67h: 32-bit ModRM forms with SIB
    const char* beyond = nullptr;
    bool short_of_bytes = false;
    Form form{};                // what the clock table needs

    uint8_t next()
    {
        if (at >= bytes.size()) {
            short_of_bytes = true;
            return 0;
        }
        return bytes[at++];
    }
    void skip(size_t n)
    {
        if (at + n > bytes.size()) short_of_bytes = true;
        at += n;
    }
    void newer(const char* why)
    {
        if (!beyond) beyond = why;
    }
    size_t word() const { return wide_operand ? 4 : 2; }
};

struct ModRM {
    uint8_t mod, reg, rm;
    bool memory() const { return mod != 3; }
};

// The ModRM byte and what follows it for the address (SIB, displacement).
ModRM modrm(Reader& r)
{
    uint8_t b = r.next();
    ModRM m{uint8_t(b >> 6), uint8_t(b >> 3 & 7), uint8_t(b & 7)};
    r.form.has_modrm = true;
    r.form.mod = m.mod;
    r.form.reg = m.reg;
    r.form.rm = m.rm;
    if (m.mod == 3) return m;
    if (!r.wide_address) {
        if (m.mod == 1) r.skip(1);
        else if (m.mod == 2 || m.rm == 6) r.skip(2);
        return m;
    }
    uint8_t base = m.rm;
    if (m.rm == 4) base = r.next() & 7;
    if (m.mod == 1) r.skip(1);
    else if (m.mod == 2 || (m.mod == 0 && base == 5)) r.skip(4);
    return m;
}

// 0Fh and its second byte: all 286 and later.
void two_byte(Reader& r)
{
    r.newer("0Fh opcode (POP CS on the 8086, two-byte opcodes from the 286)");
    uint8_t op = r.next();
    if (op >= 0x80 && op <= 0x8F) return r.skip(r.word());  // Jcc near
    switch (op) {
    case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0B:
    case 0x30: case 0x31: case 0x32: case 0x33:
    case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9: case 0xAA:
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF:
        return;
    case 0xA4: case 0xAC: case 0xBA:
        modrm(r);
        return r.skip(1);
    default:
        modrm(r);
    }
}

// 60h-6Fh and the other opcodes the 186 and 286 added.
void newer_one_byte(Reader& r, uint8_t op)
{
    r.newer("186/286 opcode");
    switch (op) {
    case 0x62: case 0x63: modrm(r); return;
    case 0x68: r.skip(r.word()); return;
    case 0x69: modrm(r); r.skip(r.word()); return;
    case 0x6A: r.skip(1); return;
    case 0x6B: case 0xC0: case 0xC1: modrm(r); r.skip(1); return;
    case 0xC8: r.skip(3); return;
    default: return;  // 60h, 61h, 6Ch-6Fh, C9h
    }
}

void one_byte(Reader& r, uint8_t op)
{
    if (op < 0x40) {
        if (op == 0x0F) return two_byte(r);
        switch (op & 7) {
        case 0: case 1: case 2: case 3: modrm(r); return;
        case 4: r.skip(1); return;
        case 5: r.skip(r.word()); return;
        default: return;  // segment pushes and pops, DAA, DAS, AAA, AAS
        }
    }
    if (op < 0x60) return;
    if (op < 0x70 || op == 0xC0 || op == 0xC1 || op == 0xC8 || op == 0xC9) return newer_one_byte(r, op);
    if (op < 0x80) return r.skip(1);
    if (op >= 0x90 && op <= 0x99) return;
    if (op >= 0xB0 && op <= 0xB7) return r.skip(1);
    if (op >= 0xB8 && op <= 0xBF) return r.skip(r.word());
    if (op >= 0xD8 && op <= 0xDF) {  // ESC: the 8087's instructions
        modrm(r);
        return;
    }
    ModRM m{};
    switch (op) {
    case 0x80: case 0x82: case 0x83: modrm(r); r.skip(1); return;
    case 0x81: modrm(r); r.skip(r.word()); return;
    case 0x84: case 0x85: case 0x86: case 0x87: case 0x88: case 0x89: case 0x8A: case 0x8B:
        modrm(r);
        return;
    case 0x8C:
        if (modrm(r).reg > 3) r.newer("segment register 4-7 (FS, GS)");
        return;
    case 0x8E:
        m = modrm(r);
        if (m.reg > 3) r.newer("segment register 4-7 (FS, GS)");
        else if (m.reg == 1) r.newer("MOV CS, undefined");
        return;
    case 0x8D:
        if (!modrm(r).memory()) r.newer("LEA of a register, undefined");
        return;
    case 0x8F:
        if (modrm(r).reg != 0) r.newer("8Fh with reg not 0, undefined");
        return;
    case 0x9A: case 0xEA: r.skip(r.word() + 2); return;
    case 0x9B: case 0x9C: case 0x9D: case 0x9E: case 0x9F: return;
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: r.skip(r.wide_address ? 4 : 2); return;
    case 0xA8: r.skip(1); return;
    case 0xA9: r.skip(r.word()); return;
    case 0xA4: case 0xA5: case 0xA6: case 0xA7: case 0xAA: case 0xAB: case 0xAC: case 0xAD:
    case 0xAE: case 0xAF:
        return;
    case 0xC2: case 0xCA: r.skip(2); return;
    case 0xC3: case 0xCB: case 0xCC: case 0xCE: case 0xCF: return;
    case 0xCD: r.skip(1); return;
    case 0xC4: case 0xC5:
        if (!modrm(r).memory()) r.newer("LES/LDS of a register, undefined");
        return;
    case 0xC6: case 0xC7:
        if (modrm(r).reg != 0) r.newer("C6h/C7h with reg not 0, undefined");
        r.skip(op == 0xC6 ? 1 : r.word());
        return;
    case 0xD0: case 0xD1: case 0xD2: case 0xD3:
        if (modrm(r).reg == 6) r.newer("shift group reg 6, undefined");
        return;
    case 0xD4: case 0xD5: r.skip(1); return;
    case 0xD6: r.newer("D6h (SALC), undefined"); return;
    case 0xD7: return;
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xE7: case 0xEB:
        r.skip(1);
        return;
    case 0xE8: case 0xE9: r.skip(r.word()); return;
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return;
    case 0xF1: r.newer("F1h, undefined"); return;
    case 0xF4: case 0xF5: case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD: return;
    case 0xF6: case 0xF7:
        m = modrm(r);
        if (m.reg == 1) r.newer("F6h/F7h with reg 1, undefined");
        if (m.reg <= 1) r.skip(op == 0xF6 ? 1 : r.word());
        return;
    case 0xFE:
        if (modrm(r).reg > 1) r.newer("FEh with reg above 1, undefined");
        return;
    case 0xFF:
        m = modrm(r);
        if (m.reg == 7) r.newer("FFh with reg 7, undefined");
        if ((m.reg == 3 || m.reg == 5) && !m.memory()) r.newer("far CALL/JMP of a register, undefined");
        return;
    default:
        r.newer("undefined opcode");  // no byte of the 8086's table is left here
        return;
    }
}

}  // namespace

Instruction decode(std::span<const uint8_t> bytes)
{
    Reader r{bytes};
    for (;;) {
        if (r.at >= longest) return {};
        uint8_t b = r.next();
        if (r.short_of_bytes) return {};
        switch (b) {
        case 0x26: case 0x2E: case 0x36: case 0x3E: ++r.form.segment_overrides; continue;
        case 0xF0: r.form.lock = true; continue;
        case 0xF2: case 0xF3: r.form.rep = true; continue;
        case 0x64: case 0x65: r.newer("FS/GS segment prefix"); continue;
        case 0x66: r.newer("66h operand-size prefix"); r.wide_operand = true; continue;
        case 0x67: r.newer("67h address-size prefix"); r.wide_address = true; continue;
        default:
            r.form.opcode = b;
            one_byte(r, b);
        }
        break;
    }
    if (r.short_of_bytes || r.at > longest) return {};
    return {r.at, r.beyond, r.beyond ? Clocks{} : clocks_8088(r.form)};
}

}  // namespace i8086
