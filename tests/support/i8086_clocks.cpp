// The 8088 clock table. The counts are Intel's 8086 figures (the iAPX 86/88
// instruction timing table); the 8088 moves a word as two bytes, 4 clocks
// more per word transferred, which the table adds from each form's
// transfer count (stack words always, memory operands when the form is a
// word form). The model, and what it leaves out:
//   - best case as the table gives it: no prefetch queue (an instruction
//     fetch never stalls nor is hidden), no wait states, no DMA refresh, no
//     odd-address penalty (the 8088 pays 4 per word whatever the address);
//   - effective address: disp16 6; [BX] [BP] [SI] [DI] 5; one of those plus
//     a displacement 9; [BP+DI] [BX+SI] 7; [BP+SI] [BX+DI] 8; those plus a
//     displacement 11 and 12; [BP] is [BP+disp8] and costs 9;
//   - 2 clocks per segment override prefix and per LOCK prefix; a REP prefix
//     costs nothing beyond the string instruction's own REP formula (9 plus
//     the count per repetition) and nothing on other instructions;
//   - MUL, IMUL, DIV and IDIV at the top of Intel's range (a bound, not the
//     operand-dependent count); AAM 83, AAD 60;
//   - a conditional jump, LOOP, JCXZ or INTO counts as taken when the next
//     instruction is not the one after it (a jump to the next instruction
//     counts as not taken);
//   - a shift or rotate by CL adds 4 per bit of CL as the 8086 takes it
//     (the count unmasked), an interrupted REP string instruction its 9 again
//     when it resumes.
#include "tests/support/i8086_clocks.hpp"

namespace i8086 {

namespace {

constexpr unsigned per_word = 4;  // the 8088's extra clocks per word transferred

// Effective-address time by ModRM: mod 0, then mod 1 and 2 (with a displacement).
constexpr uint8_t ea_no_displacement[8] = {7, 8, 8, 7, 5, 5, 6, 5};
constexpr uint8_t ea_displacement[8] = {11, 12, 12, 11, 9, 9, 9, 9};

// A form's count before the prefixes: base clocks, the words it moves over
// the bus, whether EA time is added.
struct Cost {
    unsigned base = 0;
    unsigned words = 0;
    bool address = false;
    unsigned taken = 0, per_repetition = 0, per_bit = 0;
    bool defined = true;
};

constexpr Cost undefined{0, 0, false, 0, 0, 0, false};

// The register form or the memory form of a ModRM instruction.
Cost either(const Form& f, Cost reg, Cost mem)
{
    if (f.mod == 3) return reg;
    mem.address = true;
    return mem;
}

Cost jump(unsigned not_taken, unsigned taken)
{
    Cost c{not_taken};
    c.taken = taken - not_taken;
    return c;
}

// A string instruction: its count once, its count per repetition, and the
// memory operands it moves per element.
Cost string(const Form& f, unsigned once, unsigned per_repetition, unsigned operands)
{
    const unsigned words = (f.opcode & 1) ? operands : 0;
    if (!f.rep) return {once, words};
    Cost c{9};
    c.per_repetition = per_repetition + per_word * words;
    return c;
}

// 00h-3Dh and 80h-83h with a memory destination: the eight ALU operations,
// of which CMP (7) writes nothing back.
Cost alu_to_rm(const Form& f, unsigned operation, bool word, bool immediate)
{
    const bool compare = operation == 7;
    const unsigned words = word ? (compare ? 1 : 2) : 0;
    if (immediate) return either(f, {4}, {compare ? 10u : 17u, words});
    return either(f, {3}, {compare ? 9u : 16u, words});
}

Cost group3(const Form& f, bool w)
{
    switch (f.reg) {
    case 0: return either(f, {5}, {11, w});                 // TEST r/m, imm
    case 2: case 3: return either(f, {3}, {16, 2u * w});    // NOT, NEG
    case 4: return w ? either(f, {133}, {139, 1}) : either(f, {77}, {83});    // MUL
    case 5: return w ? either(f, {154}, {160, 1}) : either(f, {98}, {104});   // IMUL
    case 6: return w ? either(f, {162}, {168, 1}) : either(f, {90}, {96});    // DIV
    case 7: return w ? either(f, {184}, {190, 1}) : either(f, {112}, {118});  // IDIV
    default: return undefined;
    }
}

Cost group5(const Form& f)
{
    switch (f.reg) {
    case 0: case 1: return either(f, {3}, {15, 2});   // INC, DEC r/m16
    case 2: return either(f, {16, 1}, {21, 2});       // CALL near r/m16: the target read, IP pushed
    case 3: return either(f, undefined, {37, 4});     // CALL far m16:16
    case 4: return either(f, {11}, {18, 1});          // JMP near r/m16
    case 5: return either(f, undefined, {24, 2});     // JMP far m16:16
    case 6: return either(f, {11, 1}, {16, 2});       // PUSH r/m16
    default: return undefined;
    }
}

Cost cost_of(const Form& f)
{
    const uint8_t op = f.opcode;
    const bool w = op & 1;
    if (op < 0x40 && (op & 7) < 6) {
        switch (op & 7) {
        case 0: case 1: return alu_to_rm(f, op >> 3, w, false);  // r/m, r
        case 2: case 3: return either(f, {3}, {9, w});            // r, r/m
        default: return {4};                                       // AL/AX, imm
        }
    }
    if (op >= 0x40 && op <= 0x4F) return {2};             // INC, DEC r16
    if (op >= 0x50 && op <= 0x57) return {11, 1};         // PUSH r16
    if (op >= 0x58 && op <= 0x5F) return {8, 1};          // POP r16
    if (op >= 0x70 && op <= 0x7F) return jump(4, 16);     // Jcc
    if (op >= 0x91 && op <= 0x97) return {3};             // XCHG AX, r16
    if (op >= 0xB0 && op <= 0xBF) return {4};             // MOV r, imm
    if (op >= 0xD8 && op <= 0xDF) return either(f, {2}, {8, 1});  // ESC
    switch (op) {
    case 0x06: case 0x0E: case 0x16: case 0x1E: return {10, 1};    // PUSH seg
    case 0x07: case 0x17: case 0x1F: return {8, 1};                // POP seg
    case 0x27: case 0x2F: return {4};                              // DAA, DAS
    case 0x37: case 0x3F: return {8};                              // AAA, AAS
    case 0x80: case 0x81: case 0x82: case 0x83: return alu_to_rm(f, f.reg, w, true);
    case 0x84: case 0x85: return either(f, {3}, {9, w});           // TEST r/m, r
    case 0x86: case 0x87: return either(f, {4}, {17, 2u * w});     // XCHG r/m, r
    case 0x88: case 0x89: return either(f, {2}, {9, w});           // MOV r/m, r
    case 0x8A: case 0x8B: return either(f, {2}, {8, w});           // MOV r, r/m
    case 0x8C: return either(f, {2}, {9, 1});                      // MOV r/m16, seg
    case 0x8D: return either(f, undefined, {2});                   // LEA
    case 0x8E: return either(f, {2}, {8, 1});                      // MOV seg, r/m16
    case 0x8F: return either(f, {8, 1}, {17, 2});                  // POP r/m16
    case 0x90: return {3};                                         // NOP
    case 0x98: return {2};                                         // CBW
    case 0x99: return {5};                                         // CWD
    case 0x9A: return {28, 2};                                     // CALL far ptr16:16
    case 0x9B: return {3};                                         // WAIT
    case 0x9C: return {10, 1};                                     // PUSHF
    case 0x9D: return {8, 1};                                      // POPF
    case 0x9E: case 0x9F: return {4};                              // SAHF, LAHF
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: return {10, w};    // MOV AL/AX with moffs16
    case 0xA4: case 0xA5: return string(f, 18, 17, 2);             // MOVS
    case 0xA6: case 0xA7: return string(f, 22, 22, 2);             // CMPS
    case 0xA8: case 0xA9: return {4};                              // TEST AL/AX, imm
    case 0xAA: case 0xAB: return string(f, 11, 10, 1);             // STOS
    case 0xAC: case 0xAD: return string(f, 12, 13, 1);             // LODS
    case 0xAE: case 0xAF: return string(f, 15, 15, 1);             // SCAS
    case 0xC2: return {20, 1};                                     // RET imm16
    case 0xC3: return {16, 1};                                     // RET
    case 0xC4: case 0xC5: return either(f, undefined, {16, 2});    // LES, LDS
    case 0xC6: case 0xC7: return either(f, {4}, {10, w});          // MOV r/m, imm
    case 0xCA: return {25, 2};                                     // RETF imm16
    case 0xCB: return {26, 2};                                     // RETF
    case 0xCC: return {52, 5};                                     // INT 3: flags, CS, IP pushed, the vector read
    case 0xCD: return {51, 5};                                     // INT n
    case 0xCE: return jump(4, 53 + 5 * per_word);                  // INTO, its five words when taken
    case 0xCF: return {32, 3};                                     // IRET
    case 0xD0: case 0xD1: return either(f, {2}, {15, 2u * w});     // shift or rotate by 1
    case 0xD2: case 0xD3: {                                        // by CL
        Cost c = either(f, {8}, {20, 2u * w});
        c.per_bit = 4;
        return c;
    }
    case 0xD4: return {83};                                        // AAM
    case 0xD5: return {60};                                        // AAD
    case 0xD7: return {11};                                        // XLAT
    case 0xE0: return jump(5, 19);                                 // LOOPNE
    case 0xE1: return jump(6, 18);                                 // LOOPE
    case 0xE2: return jump(5, 17);                                 // LOOP
    case 0xE3: return jump(6, 18);                                 // JCXZ
    case 0xE4: case 0xE5: case 0xE6: case 0xE7: return {10, w};    // IN, OUT with a port number
    case 0xE8: return {19, 1};                                     // CALL near
    case 0xE9: case 0xEA: case 0xEB: return {15};                  // JMP near, far, short
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return {8, w};     // IN, OUT with DX
    case 0xF4: case 0xF5: case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD:
        return {2};                                                // HLT, CMC, flag operations
    case 0xF6: case 0xF7: return group3(f, w);
    case 0xFE: return f.reg <= 1 ? either(f, {3}, {15}) : undefined;  // INC, DEC r/m8
    case 0xFF: return group5(f);
    default: return undefined;
    }
}

}  // namespace

Clocks clocks_8088(const Form& f)
{
    const Cost c = cost_of(f);
    if (!c.defined) return {};
    unsigned base = c.base + per_word * c.words + 2 * (f.segment_overrides + f.lock);
    if (c.address) base += f.mod == 0 ? ea_no_displacement[f.rm] : ea_displacement[f.rm];
    return {uint16_t(base), uint8_t(c.taken), uint8_t(c.per_repetition), uint8_t(c.per_bit)};
}

}  // namespace i8086
