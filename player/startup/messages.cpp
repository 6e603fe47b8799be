// Message reporter, name printer and the two DOS error mappings.
#include "player/startup/messages.hpp"
#include "player/resident/resident_globals.hpp"
#include "services.hpp"

// Offsets of the "$"-terminated texts, by message number (messages.S).
extern "C" const uint16_t player_message_table[message::count];

namespace {

constexpr uint8_t longest_name = 128;
const char line_end[] = "\r\n$";

// A name without its zero byte within 128 characters is reported, not printed.
bool print_name(const char* name)
{
    sys::print_char('"');
    uint8_t length = 0;
    while (name[length] != 0)
        if (++length == longest_name) return false;
    for (uint8_t i = 0; i < length; ++i) sys::print_char(name[i]);
    sys::print_char('"');
    return true;
}

}  // namespace

void report(uint8_t number, const char* name)
{
    resident_state.exit_code |= 0x80;
    sys::print_string(reinterpret_cast<const char*>(uintptr_t(player_message_table[number])));
    if (message::names_a_file >> number & 1) {
        if (!print_name(name)) report(message::internal_error);
        sys::print_string(line_end);
    }
    sys::print_string(line_end);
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
