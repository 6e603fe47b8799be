// The strict 8086 decoder: lengths as a 386 reads them, and the verdict.
#include <gtest/gtest.h>
#include <vector>
#include "tests/support/i8086_decoder.hpp"

namespace {

struct Case {
    int line;
    std::vector<uint8_t> bytes;
    size_t length;    // 0: incomplete
    bool on_8086;
};

// clang-format off
const Case cases[] = {
    // ModRM lengths, 16-bit addressing.
    {__LINE__, {0x89, 0xC3}, 2, true},                     // mov bx, ax
    {__LINE__, {0x8B, 0x07}, 2, true},                     // mov ax, [bx]
    {__LINE__, {0x8B, 0x06, 0x34, 0x12}, 4, true},         // mov ax, [1234h]: rm 6 with mod 0 is disp16
    {__LINE__, {0x8B, 0x46, 0xFE}, 3, true},               // mov ax, [bp-2]
    {__LINE__, {0x8B, 0x86, 0x00, 0x10}, 4, true},         // mov ax, [bp+1000h]
    {__LINE__, {0xC7, 0x06, 0x00, 0x01, 0x34, 0x12}, 6, true},  // mov word [100h], 1234h
    {__LINE__, {0x80, 0x7E, 0x02, 0x1B}, 4, true},         // cmp byte [bp+2], 1Bh
    {__LINE__, {0x83, 0xC4, 0x02}, 3, true},               // add sp, 2 (sign-extended imm8: 8086)
    {__LINE__, {0xF6, 0x47, 0x01, 0x80}, 4, true},         // test byte [bx+1], 80h
    {__LINE__, {0xF7, 0xD8}, 2, true},                     // neg ax: no immediate
    {__LINE__, {0xF7, 0xC1, 0x00, 0x70}, 4, true},         // test cx, 7000h
    // Segment registers in 8Ch/8Eh: 0-3 are the 8086's, 4 and 5 FS and GS.
    {__LINE__, {0x8C, 0xC8}, 2, true},                     // mov ax, cs
    {__LINE__, {0x8E, 0xD8}, 2, true},                     // mov ds, ax
    {__LINE__, {0x8E, 0xD0}, 2, true},                     // mov ss, ax
    {__LINE__, {0x8C, 0xE0}, 2, false},                    // mov ax, fs
    {__LINE__, {0x8E, 0xE8}, 2, false},                    // mov gs, ax
    {__LINE__, {0x8E, 0xC8}, 2, false},                    // mov cs, ax
    {__LINE__, {0x8C, 0xF0}, 2, false},                    // register 6: none
    // Shifts: by 1 and by CL are the 8086's, by an immediate the 186's.
    {__LINE__, {0xD1, 0xE0}, 2, true},                     // shl ax, 1
    {__LINE__, {0xD3, 0xE8}, 2, true},                     // shr ax, cl
    {__LINE__, {0xD0, 0x26, 0x00, 0x02}, 4, true},         // shl byte [200h], 1
    {__LINE__, {0xC1, 0xE0, 0x04}, 3, false},              // shl ax, 4
    {__LINE__, {0xC0, 0x6F, 0x01, 0x02}, 4, false},        // shr byte [bx+1], 2
    // 0Fh: POP CS on the 8086, two-byte opcodes after it.
    {__LINE__, {0x0F}, 0, false},
    {__LINE__, {0x0F, 0xB6, 0xC0}, 3, false},              // movzx ax, al
    {__LINE__, {0x0F, 0x84, 0x10, 0x00}, 4, false},        // je near
    {__LINE__, {0x0F, 0xA0}, 2, false},                    // push fs
    {__LINE__, {0x0F, 0xBA, 0xE0, 0x03}, 4, false},        // bt ax, 3
    // Prefixes: the 8086's (segments, LOCK, REP) and the 386's.
    {__LINE__, {0x2E, 0x8B, 0x1E, 0x00, 0x01}, 5, true},   // mov bx, cs:[100h]
    {__LINE__, {0xF3, 0xA4}, 2, true},                     // rep movsb
    {__LINE__, {0xF0, 0x87, 0x07}, 3, true},               // lock xchg [bx], ax
    {__LINE__, {0x66, 0x50}, 2, false},                    // push eax
    {__LINE__, {0x66, 0xB8, 1, 2, 3, 4}, 6, false},        // mov eax, imm32
    {__LINE__, {0x66, 0x81, 0xC4, 1, 2, 3, 4}, 7, false},  // add esp, imm32
    {__LINE__, {0x66, 0xE8, 1, 2, 3, 4}, 6, false},        // calll rel32
    {__LINE__, {0x66, 0x0F, 0xB7, 0xE4}, 4, false},        // movzwl sp, esp
    {__LINE__, {0x67, 0x8B, 0x04, 0x24}, 4, false},        // mov ax, [esp]: SIB
    {__LINE__, {0x67, 0x8B, 0x44, 0x24, 0x08}, 5, false},  // mov ax, [esp+8]
    {__LINE__, {0x67, 0x8B, 0x05, 1, 2, 3, 4}, 7, false},  // mov ax, [disp32]
    {__LINE__, {0x67, 0xA1, 1, 2, 3, 4}, 6, false},        // mov ax, moffs32
    {__LINE__, {0x64, 0x8A, 0x07}, 3, false},              // mov al, fs:[bx]
    {__LINE__, {0x65, 0x88, 0x07}, 3, false},              // mov gs:[bx], al
    // The 186 and 286 opcodes.
    {__LINE__, {0x60}, 1, false},                          // pusha
    {__LINE__, {0x68, 0x34, 0x12}, 3, false},              // push 1234h
    {__LINE__, {0x6A, 0x01}, 2, false},                    // push 1
    {__LINE__, {0x6B, 0xC0, 0x03}, 3, false},              // imul ax, ax, 3
    {__LINE__, {0x69, 0xC0, 0x00, 0x01}, 4, false},        // imul ax, ax, 100h
    {__LINE__, {0x6C}, 1, false},                          // insb
    {__LINE__, {0xC8, 0x04, 0x00, 0x00}, 4, false},        // enter 4, 0
    {__LINE__, {0xC9}, 1, false},                          // leave
    // Holes of the 8086's table and group members it leaves undefined.
    {__LINE__, {0xD6}, 1, false},                          // SALC
    {__LINE__, {0xF1}, 1, false},
    {__LINE__, {0xFF, 0xF8}, 2, false},                    // FFh reg 7
    {__LINE__, {0xFF, 0xD8}, 2, false},                    // far call of a register
    {__LINE__, {0xFF, 0x1E, 0x00, 0x01}, 4, true},         // call far [100h]
    {__LINE__, {0xFE, 0xD0}, 2, false},                    // FEh reg 2
    {__LINE__, {0x8D, 0xC0}, 2, false},                    // lea of a register
    {__LINE__, {0xC4, 0x1E, 0x00, 0x01}, 4, true},         // les bx, [100h]
    // Immediates, far pointers and branches.
    {__LINE__, {0x9A, 1, 2, 3, 4}, 5, true},               // call far ptr
    {__LINE__, {0xEA, 1, 2, 3, 4}, 5, true},               // jmp far ptr
    {__LINE__, {0xE8, 0x10, 0x00}, 3, true},               // call near
    {__LINE__, {0xEB, 0xFE}, 2, true},                     // jmp short
    {__LINE__, {0xE3, 0x05}, 2, true},                     // jcxz
    {__LINE__, {0xC2, 0x04, 0x00}, 3, true},               // ret 4
    {__LINE__, {0xCD, 0x21}, 2, true},                     // int 21h
    {__LINE__, {0xA1, 0x00, 0x01}, 3, true},               // mov ax, [100h]
    {__LINE__, {0xD4, 0x0A}, 2, true},                     // aam
    {__LINE__, {0xD9, 0x06, 0x00, 0x01}, 4, true},         // ESC: fld dword [100h]
    {__LINE__, {0x9C}, 1, true},                           // pushf
    {__LINE__, {0xCF}, 1, true},                           // iret
    // Bytes that end inside an instruction.
    {__LINE__, {0xB8, 0x01}, 0, true},
    {__LINE__, {0x8B, 0x06, 0x00}, 0, true},
    {__LINE__, {0x2E}, 0, true},
    {__LINE__, {}, 0, true},
};
// clang-format on

TEST(I8086Decoder, LengthAndVerdict)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row at line " << c.line);
        i8086::Instruction i = i8086::decode(c.bytes);
        EXPECT_EQ(i.length, c.length);
        if (c.length) {
            EXPECT_EQ(i.on_8086(), c.on_8086);
            EXPECT_EQ(i.beyond == nullptr, c.on_8086);
        }
    }
}

// Decoding stops at the instruction: trailing bytes never change it.
TEST(I8086Decoder, TrailingBytesAreNotRead)
{
    std::vector<uint8_t> bytes{0x50, 0x66, 0x0F};
    i8086::Instruction i = i8086::decode(bytes);
    EXPECT_EQ(i.length, 1u);
    EXPECT_TRUE(i.on_8086());
}

// Fifteen prefixes leave no room for an opcode.
TEST(I8086Decoder, EndlessPrefixesAreNoInstruction)
{
    std::vector<uint8_t> bytes(20, 0x2E);
    EXPECT_EQ(i8086::decode(bytes).length, 0u);
}

// Every one-byte opcode decodes to some length given enough bytes, and the
// 8086's own table stays within six bytes.
TEST(I8086Decoder, EveryOpcodeHasALength)
{
    for (unsigned op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        std::vector<uint8_t> bytes(16, 0);
        bytes[0] = uint8_t(op);
        bytes[1] = 0x80;  // mod 2: the longest 16-bit ModRM form
        i8086::Instruction i = i8086::decode(bytes);
        bool prefix = op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || (op >= 0x64 && op <= 0x67) ||
                      op == 0xF0 || op == 0xF2 || op == 0xF3;
        if (prefix) continue;
        ASSERT_GT(i.length, 0u);
        if (i.on_8086()) {
            EXPECT_LE(i.length, 6u);
        }
    }
}

}  // namespace
