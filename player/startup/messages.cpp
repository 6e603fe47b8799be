// Message reporter, name printer and the two DOS error mappings.
#include "player/startup/messages.hpp"
#include "player/resident/resident_globals.hpp"

// Offsets of the "$"-terminated texts, by message number (messages.S).
extern "C" const uint16_t player_message_table[message::count];

namespace {

constexpr uint8_t longest_name = 128;
// A name's closing quote and line end; its tail (from its second byte) is
// the plain line end.
const char quote_line_end[4] = {'"', '\r', '\n', '$'};

// DOS print string (09h) and print character (02h) with their function
// numbers, and what is known at compile time, as immediates in the code:
// the reporter runs in the kept part, where every byte counts.
[[gnu::always_inline]] inline void print_text(const char* text)
{
    // DX only: a 16-bit offset is a shorter load than a 32-bit pointer
    asm volatile("movb $0x09, %%ah\n\tint $0x21" : : "d"(uint16_t(uintptr_t(text))) : "eax", "memory");
}

// A text whose place is known at link time, its offset an immediate.
[[gnu::always_inline]] inline void print_fixed(const char* text)
{
    asm volatile("movb $0x09, %%ah\n\tmovw %0, %%dx\n\tint $0x21" : : "i"(text) : "eax", "edx", "memory");
}

[[gnu::always_inline]] inline void print_line_end() { print_fixed(quote_line_end + 1); }

[[gnu::always_inline]] inline void print_char(char c)
{
    if (__builtin_constant_p(c))
        asm volatile("movb $0x02, %%ah\n\tmovb %0, %%dl\n\tint $0x21" : : "i"(c) : "eax", "edx", "memory");
    else
        asm volatile("movb $0x02, %%ah\n\tint $0x21" : : "d"(c) : "eax", "memory");
}

// Whether the name's zero byte lies within its first 128 characters.
bool terminated(const char* name)
{
    bool found;
    asm("movw %2, %%cx\n\tmovb $0, %%al\n\trepne scasb" : "=@ccz"(found), "+D"(name)
        : "i"(uint16_t(longest_name)), "m"(*reinterpret_cast<const char(*)[longest_name]>(name)) : "eax", "ecx");
    return found;
}

}  // namespace

void report(uint8_t number, const char* name)
{
    resident_state.exit_code |= 0x80;
    print_text(reinterpret_cast<const char*>(uintptr_t(player_message_table[number])));
    if (message::names_a_file >> number & 1) {
        // the name in quotes; one without its zero byte is reported instead
        print_char('"');
        if (terminated(name)) {
            for (; *name != 0; ++name) print_char(*name);
            print_fixed(quote_line_end);
        } else {
            report(message::internal_error);
            print_line_end();
        }
    }
    print_line_end();
}

void file_error(uint16_t dos_code, const char* name)
{
    uint8_t number = message::disk_error;
    switch (dos_code) {
    case 2: number = message::file_not_found; break;
    case 3: number = message::path_not_found; break;
    case 4: number = message::too_many_files; break;
    case 5: number = message::access_denied; break;
    }
    report(number, name);
}

void memory_error(uint16_t dos_code)
{
    report(dos_code == 8 ? message::insufficient_memory : message::memory_error);
}
