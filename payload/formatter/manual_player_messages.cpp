// The player's messages, from the list its message table is made from
// (player/messages.def), in message-number order.
#include <iterator>
#include <sstream>
#include <stdexcept>
#include "payload/formatter/manual_program_messages.hpp"
#include "player/model/messages.hpp"

namespace keyquill::manual {
namespace {

struct ListedMessage {
    const char* text;
    bool names_a_file;
};

// The list file is expanded through the macro, which keeps just the text and the file flag; name
// and part are dropped.
constexpr ListedMessage listed[] = {
#define PLAYER_MESSAGE(name, part, names_a_file, text) {text, names_a_file != 0},
#include "player/messages.def"
#undef PLAYER_MESSAGE
};
// Stops compilation when the list and the player's message count drift apart.
static_assert(std::size(listed) == message::count);

}  // namespace

std::vector<ProgramMessage> player_messages()
{
    std::vector<ProgramMessage> messages;
    for (const ListedMessage& entry : listed) {
        ProgramMessage message;
        std::istringstream lines(entry.text);
        std::string line;
        while (std::getline(lines, line)) {
            // getline cuts at LF, so a CR is the last character left and must go before the spaces
            // in front of it can be trimmed: "Disk full  \r" becomes "Disk full".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (!line.empty()) message.lines.push_back(line);
        }
        if (message.lines.empty()) throw std::runtime_error("player message without text: " + std::string(entry.text));
        message.display = message.lines;
        // The sample name goes into display only; lines stays free of it because it serves as the
        // explanation key and for matching against the compiler's messages.
        if (entry.names_a_file) message.display.push_back("\"FILENAME.EXT\"");
        messages.push_back(message);
    }
    return messages;
}

}  // namespace keyquill::manual
