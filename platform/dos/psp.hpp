// The program segment prefix of a .COM program: it lies at offset 0 of the
// program's own segment, so its fields are plain near addresses. The linker
// script places these symbols.
#pragma once
#include <cstdint>

extern "C" {
extern uint16_t psp_environment_segment;  // 2Ch
extern uint8_t psp_fcb1[];                // 5Ch
extern uint8_t psp_fcb2[];                // 6Ch
extern uint8_t psp_command_tail[];        // 80h: length byte, text, CR
}
