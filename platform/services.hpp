// The DOS services of the C++ programs (COMPILER.COM and the host tools
// built from the same driver), declared once. MACRO.COM and the installer's
// segment are assembly and issue their requests through dos/requests.inc.
//
// Two implementations are chosen at link time: platform/dos/ (INT 21h, the
// only one in shipped images) and platform/host/ (POSIX, for host programs).
// Every call that DOS can refuse returns its DOS error code (0 = success);
// the caller decides what to print.
#pragma once
#include <cstdint>

namespace sys {

// A value (handle, byte count, segment) or a DOS error code.
struct Result {
    uint16_t value;
    uint16_t error;  // 0 on success
    bool ok() const { return error == 0; }
};

struct SeekResult {
    uint32_t position;
    uint16_t error;
};

// A file's packed DOS time and date words.
struct Stamp {
    uint16_t time;
    uint16_t date;
};

namespace dos_error {
inline constexpr uint16_t file_not_found = 2;
inline constexpr uint16_t path_not_found = 3;
inline constexpr uint16_t too_many_open_files = 4;
inline constexpr uint16_t access_denied = 5;
inline constexpr uint16_t invalid_handle = 6;
inline constexpr uint16_t memory_blocks_destroyed = 7;
inline constexpr uint16_t insufficient_memory = 8;
inline constexpr uint16_t invalid_block = 9;
}  // namespace dos_error

namespace open_mode {
inline constexpr uint8_t read = 0;
}

namespace seek_from {
inline constexpr uint8_t start = 0;
inline constexpr uint8_t end = 2;
}

// Console (INT 21h 09h, 02h, 08h, 0Ah).
void print_string(const char* text);  // up to its "$"
void print_char(char c);
uint8_t read_key();                   // no echo; Ctrl-C is DOS's
// DOS buffered input: buffer[0] = size including the CR (set by the caller);
// on return buffer[1] = characters typed, buffer[2..] = them and the CR.
void line_input(uint8_t* buffer);

uint8_t dos_major_version();          // 30h, AL

// Files (3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h, 5700h, 5701h).
Result create(const char* name, uint16_t attributes);
Result open(const char* name, uint8_t mode);
uint16_t close(uint16_t handle);
Result read(uint16_t handle, void* buffer, uint16_t count);
Result write(uint16_t handle, const void* buffer, uint16_t count);
uint16_t remove(const char* name);
SeekResult seek(uint16_t handle, uint8_t method, uint32_t offset);
uint16_t get_stamp(uint16_t handle, Stamp& stamp);
uint16_t set_stamp(uint16_t handle, Stamp stamp);

// The program's command tail in DOS form: a length byte, the characters,
// a CR (the PSP's bytes 80h..FFh on DOS; built from argv on the host).
uint8_t* command_tail();

// Ending (4Ch; INT 20h for DOS 1.x, which has no 4Ch).
[[noreturn]] void exit(uint8_t code);
[[noreturn]] void exit_dos1();

}  // namespace sys

// Every program defines this; the entry code (DOS) or main() (host) calls it.
extern "C" [[noreturn]] void program_main();
