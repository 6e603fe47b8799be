// Message reporter, name printer and the two DOS error mappings.
#include "player/resident/messages.hpp"
#include "player/resident/resident_globals.hpp"
#include "dos/requests.hpp"

// Offsets of the "$"-terminated texts, by message number (messages.S).
extern "C" const uint16_t player_message_table[message::count];

namespace {

constexpr uint8_t longest_name = 128;
// A name's closing quote and line end; its tail (from its second byte) is
// the plain line end.
const char quote_line_end[4] = {'"', '\r', '\n', '$'};

[[gnu::always_inline]] inline void print_line_end() { dos::print_fixed(quote_line_end + 1); }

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
    dos::print_string(reinterpret_cast<const char*>(uintptr_t(player_message_table[number])));
    if (message::names_a_file >> number & 1) {
        // the name in quotes; one without its zero byte is reported instead
        dos::print_char('"');
        if (terminated(name)) {
            for (; *name != 0; ++name) dos::print_char(*name);
            dos::print_fixed(quote_line_end);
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
