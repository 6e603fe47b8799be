// The 8088 clock table: Intel's 8086 count of each form, its
// effective-address time, 2 per segment override and 4 more per word the
// 8088 moves over its 8-bit bus, and the parts the run decides.
#include <gtest/gtest.h>
#include <vector>
#include "tests/support/i8086_decoder.hpp"

namespace {

struct Case {
    int line;
    std::vector<uint8_t> bytes;
    i8086::Clocks clocks;  // base, taken, per repetition, per bit of CL
};

// clang-format off
const Case cases[] = {
    // MOV: register forms, then each EA kind on a word load (8 + EA + one word).
    {__LINE__, {0x89, 0xC3}, {2}},                           // mov bx, ax
    {__LINE__, {0xB8, 0x34, 0x12}, {4}},                     // mov ax, 1234h
    {__LINE__, {0x8E, 0xD8}, {2}},                           // mov ds, ax
    {__LINE__, {0x8B, 0x07}, {8 + 5 + 4}},                   // mov ax, [bx]
    {__LINE__, {0x8B, 0x06, 0x34, 0x12}, {8 + 6 + 4}},       // mov ax, [1234h]
    {__LINE__, {0x8B, 0x46, 0xFE}, {8 + 9 + 4}},             // mov ax, [bp-2]: [BP] only with a displacement
    {__LINE__, {0x8B, 0x44, 0x02}, {8 + 9 + 4}},             // mov ax, [si+2]
    {__LINE__, {0x8B, 0x00}, {8 + 7 + 4}},                   // mov ax, [bx+si]
    {__LINE__, {0x8B, 0x03}, {8 + 7 + 4}},                   // mov ax, [bp+di]
    {__LINE__, {0x8B, 0x01}, {8 + 8 + 4}},                   // mov ax, [bx+di]
    {__LINE__, {0x8B, 0x02}, {8 + 8 + 4}},                   // mov ax, [bp+si]
    {__LINE__, {0x8B, 0x40, 0x02}, {8 + 11 + 4}},            // mov ax, [bx+si+2]
    {__LINE__, {0x8B, 0x82, 0x00, 0x01}, {8 + 12 + 4}},      // mov ax, [bp+si+100h]
    // The 8088's word penalty: bytes move in one bus cycle, words in two.
    {__LINE__, {0x8A, 0x07}, {8 + 5}},                       // mov al, [bx]
    {__LINE__, {0x89, 0x07}, {9 + 5 + 4}},                   // mov [bx], ax
    {__LINE__, {0x88, 0x07}, {9 + 5}},                       // mov [bx], al
    {__LINE__, {0xA1, 0x00, 0x01}, {10 + 4}},                // mov ax, [100h]: the accumulator form, no EA
    {__LINE__, {0xA0, 0x00, 0x01}, {10}},                    // mov al, [100h]
    {__LINE__, {0xC7, 0x06, 0x00, 0x01, 0x34, 0x12}, {10 + 6 + 4}},  // mov word [100h], 1234h
    {__LINE__, {0x8E, 0x1E, 0x00, 0x01}, {8 + 6 + 4}},       // mov ds, [100h]
    {__LINE__, {0x8C, 0x1E, 0x00, 0x01}, {9 + 6 + 4}},       // mov [100h], ds
    // Segment overrides: 2 each.
    {__LINE__, {0x2E, 0x8B, 0x1E, 0x00, 0x01}, {8 + 6 + 4 + 2}},      // mov bx, cs:[100h]
    {__LINE__, {0x26, 0xC6, 0x06, 0x00, 0x01, 0x41}, {10 + 6 + 2}},   // mov byte es:[100h], 41h
    // ALU: a memory destination is read and written, CMP only reads.
    {__LINE__, {0x01, 0xC3}, {3}},                           // add bx, ax
    {__LINE__, {0x05, 0x34, 0x12}, {4}},                     // add ax, 1234h
    {__LINE__, {0x83, 0xC4, 0x02}, {4}},                     // add sp, 2
    {__LINE__, {0x03, 0x07}, {9 + 5 + 4}},                   // add ax, [bx]
    {__LINE__, {0x01, 0x07}, {16 + 5 + 8}},                  // add [bx], ax
    {__LINE__, {0x00, 0x07}, {16 + 5}},                      // add [bx], al
    {__LINE__, {0x39, 0x07}, {9 + 5 + 4}},                   // cmp [bx], ax
    {__LINE__, {0x81, 0x06, 0x00, 0x01, 0x34, 0x12}, {17 + 6 + 8}},  // add word [100h], 1234h
    {__LINE__, {0x80, 0x7E, 0x02, 0x1B}, {10 + 9}},          // cmp byte [bp+2], 1Bh
    {__LINE__, {0x84, 0xC0}, {3}},                           // test al, al
    {__LINE__, {0xA8, 0x01}, {4}},                           // test al, 1
    {__LINE__, {0xF6, 0x47, 0x01, 0x80}, {11 + 9}},          // test byte [bx+1], 80h
    {__LINE__, {0x40}, {2}},                                 // inc ax
    {__LINE__, {0xFE, 0xC0}, {3}},                           // inc al
    {__LINE__, {0xFE, 0x07}, {15 + 5}},                      // inc byte [bx]
    {__LINE__, {0xFF, 0x07}, {15 + 5 + 8}},                  // inc word [bx]
    {__LINE__, {0xF7, 0xD8}, {3}},                           // neg ax
    {__LINE__, {0xF7, 0x17}, {16 + 5 + 8}},                  // not word [bx]
    // Stack words always cross the bus as words.
    {__LINE__, {0x50}, {11 + 4}},                            // push ax
    {__LINE__, {0x58}, {8 + 4}},                             // pop ax
    {__LINE__, {0x1E}, {10 + 4}},                            // push ds
    {__LINE__, {0x1F}, {8 + 4}},                             // pop ds
    {__LINE__, {0x9C}, {10 + 4}},                            // pushf
    {__LINE__, {0x9D}, {8 + 4}},                             // popf
    {__LINE__, {0xFF, 0x36, 0x00, 0x01}, {16 + 6 + 8}},      // push word [100h]
    {__LINE__, {0x8F, 0x06, 0x00, 0x01}, {17 + 6 + 8}},      // pop word [100h]
    // Calls, returns and interrupts.
    {__LINE__, {0xE8, 0x10, 0x00}, {19 + 4}},                // call near
    {__LINE__, {0xFF, 0xD3}, {16 + 4}},                      // call bx
    {__LINE__, {0xFF, 0x17}, {21 + 5 + 8}},                  // call [bx]: the target read, IP pushed
    {__LINE__, {0x9A, 1, 2, 3, 4}, {28 + 8}},                // call far ptr
    {__LINE__, {0xFF, 0x1E, 0x00, 0x01}, {37 + 6 + 16}},     // call far [100h]
    {__LINE__, {0xC3}, {16 + 4}},                            // ret
    {__LINE__, {0xC2, 0x04, 0x00}, {20 + 4}},                // ret 4
    {__LINE__, {0xCB}, {26 + 8}},                            // retf
    {__LINE__, {0xCA, 0x04, 0x00}, {25 + 8}},                // retf 4
    {__LINE__, {0xCD, 0x21}, {51 + 20}},                     // int 21h: three words pushed, two read
    {__LINE__, {0xCC}, {52 + 20}},                           // int 3
    {__LINE__, {0xCF}, {32 + 12}},                           // iret
    {__LINE__, {0xEB, 0xFE}, {15}},                          // jmp short
    {__LINE__, {0xEA, 1, 2, 3, 4}, {15}},                    // jmp far ptr
    {__LINE__, {0xFF, 0xE3}, {11}},                          // jmp bx
    {__LINE__, {0xFF, 0x27}, {18 + 5 + 4}},                  // jmp [bx]
    {__LINE__, {0xFF, 0x2E, 0x00, 0x01}, {24 + 6 + 8}},      // jmp far [100h]
    // Taken or not: the run decides.
    {__LINE__, {0x74, 0x05}, {4, 12}},                       // je: 4 or 16
    {__LINE__, {0xE3, 0x05}, {6, 12}},                       // jcxz: 6 or 18
    {__LINE__, {0xE2, 0xFE}, {5, 12}},                       // loop: 5 or 17
    {__LINE__, {0xE1, 0xFE}, {6, 12}},                       // loope: 6 or 18
    {__LINE__, {0xE0, 0xFE}, {5, 14}},                       // loopne: 5 or 19
    {__LINE__, {0xCE}, {4, 69}},                             // into: 4, or 53 and five words
    // String instructions once, and with REP: 9 plus a count per repetition.
    {__LINE__, {0xA4}, {18}},                                // movsb
    {__LINE__, {0xA5}, {18 + 8}},                            // movsw
    {__LINE__, {0xF3, 0xA4}, {9, 0, 17}},                    // rep movsb
    {__LINE__, {0xF3, 0xA5}, {9, 0, 17 + 8}},                // rep movsw
    {__LINE__, {0x2E, 0xF3, 0xA4}, {9 + 2, 0, 17}},          // rep movsb from cs:
    {__LINE__, {0xAA}, {11}},                                // stosb
    {__LINE__, {0xF3, 0xAB}, {9, 0, 10 + 4}},                // rep stosw
    {__LINE__, {0xAD}, {12 + 4}},                            // lodsw
    {__LINE__, {0xF3, 0xAC}, {9, 0, 13}},                    // rep lodsb
    {__LINE__, {0xA6}, {22}},                                // cmpsb
    {__LINE__, {0xF3, 0xA7}, {9, 0, 22 + 8}},                // repe cmpsw
    {__LINE__, {0xAE}, {15}},                                // scasb
    {__LINE__, {0xF2, 0xAF}, {9, 0, 15 + 4}},                // repne scasw
    // Shifts and rotates: by 1, and by CL at 4 a bit.
    {__LINE__, {0xD1, 0xE0}, {2}},                           // shl ax, 1
    {__LINE__, {0xD0, 0x26, 0x00, 0x02}, {15 + 6}},          // shl byte [200h], 1
    {__LINE__, {0xD1, 0x27}, {15 + 5 + 8}},                  // shl word [bx], 1
    {__LINE__, {0xD3, 0xE8}, {8, 0, 0, 4}},                  // shr ax, cl
    {__LINE__, {0xD2, 0xC0}, {8, 0, 0, 4}},                  // rol al, cl
    {__LINE__, {0xD3, 0x2F}, {20 + 5 + 8, 0, 0, 4}},         // shr word [bx], cl
    // Multiply and divide at the top of Intel's range.
    {__LINE__, {0xF6, 0xE3}, {77}},                          // mul bl
    {__LINE__, {0xF7, 0xE3}, {133}},                         // mul bx
    {__LINE__, {0xF7, 0xEB}, {154}},                         // imul bx
    {__LINE__, {0xF7, 0xF3}, {162}},                         // div bx
    {__LINE__, {0xF6, 0x37}, {96 + 5}},                      // div byte [bx]
    {__LINE__, {0xF7, 0x37}, {168 + 5 + 4}},                 // div word [bx]
    {__LINE__, {0xF7, 0xFB}, {184}},                         // idiv bx
    {__LINE__, {0xD4, 0x0A}, {83}},                          // aam
    {__LINE__, {0xD5, 0x0A}, {60}},                          // aad
    // The rest of the table's kinds.
    {__LINE__, {0x86, 0x07}, {17 + 5}},                      // xchg [bx], al
    {__LINE__, {0x87, 0x07}, {17 + 5 + 8}},                  // xchg [bx], ax
    {__LINE__, {0xF0, 0x87, 0x07}, {17 + 5 + 8 + 2}},        // lock xchg [bx], ax
    {__LINE__, {0x93}, {3}},                                 // xchg ax, bx
    {__LINE__, {0x90}, {3}},                                 // nop
    {__LINE__, {0x8D, 0x47, 0x02}, {2 + 9}},                 // lea ax, [bx+2]: no transfer
    {__LINE__, {0xC4, 0x1E, 0x00, 0x01}, {16 + 6 + 8}},      // les bx, [100h]
    {__LINE__, {0xE4, 0x60}, {10}},                          // in al, 60h
    {__LINE__, {0xE5, 0x60}, {10 + 4}},                      // in ax, 60h
    {__LINE__, {0xEC}, {8}},                                 // in al, dx
    {__LINE__, {0xEF}, {8 + 4}},                             // out dx, ax
    {__LINE__, {0xD7}, {11}},                                // xlat
    {__LINE__, {0x98}, {2}},                                 // cbw
    {__LINE__, {0x99}, {5}},                                 // cwd
    {__LINE__, {0x9F}, {4}},                                 // lahf
    {__LINE__, {0xFA}, {2}},                                 // cli
    {__LINE__, {0xFC}, {2}},                                 // cld
    {__LINE__, {0xF3, 0x90}, {3}},                           // a REP prefix on another instruction costs nothing
    // Beyond the 8086: no clocks.
    {__LINE__, {0x66, 0x50}, {}},                            // push eax
    {__LINE__, {0xC1, 0xE0, 0x04}, {}},                      // shl ax, 4
    {__LINE__, {0x0F, 0xB6, 0xC0}, {}},                      // movzx ax, al
};
// clang-format on

TEST(I8086Clocks, DocumentedCountOfEachForm)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row at line " << c.line);
        const i8086::Instruction i = i8086::decode(c.bytes);
        ASSERT_GT(i.length, 0u);
        EXPECT_EQ(i.clocks.base, c.clocks.base);
        EXPECT_EQ(i.clocks.taken, c.clocks.taken);
        EXPECT_EQ(i.clocks.per_repetition, c.clocks.per_repetition);
        EXPECT_EQ(i.clocks.per_bit, c.clocks.per_bit);
    }
}

// No form the 8086 runs is left out of the table: every opcode, in a
// register form and in a memory form, costs something.
TEST(I8086Clocks, EveryFormOfThe8086HasACount)
{
    for (unsigned op = 0; op < 256; ++op) {
        for (uint8_t modrm : {uint8_t(0xC0), uint8_t(0x07), uint8_t(0x87), uint8_t(0x16)}) {
            SCOPED_TRACE(testing::Message() << std::hex << "opcode " << op << ", ModRM " << int(modrm));
            std::vector<uint8_t> bytes(16, 0);
            bytes[0] = uint8_t(op);
            bytes[1] = modrm;
            const i8086::Instruction i = i8086::decode(bytes);
            if (!i.on_8086()) continue;  // prefixes decode with what follows; newer forms have none
            EXPECT_GT(i.clocks.base, 0u);
        }
    }
}

}  // namespace
