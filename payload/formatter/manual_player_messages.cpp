// The player's messages, read from the assembly text that defines its
// message table: each label's .ascii lines, in the order the table's .word
// line lists the labels.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include "payload/formatter/manual_program_messages.hpp"
#include "player/resident/messages.hpp"

namespace keyquill::manual {
namespace {

std::string unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

// The quoted text of an .ascii directive, or nothing.
bool ascii_text(const std::string& line, std::string& text)
{
    size_t directive = line.find(".ascii");
    size_t open = line.find('"', directive);
    size_t close = line.rfind('"');
    if (directive == std::string::npos || open == std::string::npos || close <= open) return false;
    text = unescaped(line.substr(open + 1, close - open - 1));
    return true;
}

std::string trimmed_both(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<ProgramMessage> player_messages(const std::string& assembly)
{
    std::map<std::string, std::string> texts;
    std::vector<std::string> order;
    std::string last_label, text, line;
    bool in_table = false;
    std::istringstream in(assembly);
    while (std::getline(in, line)) {
        std::string code = trimmed_both(line);
        // A label is an identifier before a colon, not a colon inside a text.
        size_t colon = code.find(':');
        if (colon != std::string::npos &&
            !std::all_of(code.begin(), code.begin() + long(colon),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            colon = std::string::npos;
        std::string label = colon == std::string::npos || colon == 0 ? "" : code.substr(0, colon);
        std::string rest = colon == std::string::npos ? code : trimmed_both(code.substr(colon + 1));
        if (!label.empty() && rest.rfind(".ascii", 0) == 0 && ascii_text(rest, text)) {
            last_label = label;
            texts[label] = text;
        } else if (!last_label.empty() && label.empty() && code.rfind(".ascii", 0) == 0 &&
                   ascii_text(code, text)) {
            texts[last_label] += text;
        } else {
            last_label.clear();
            if (label == "player_message_table" && rest.empty()) {
                in_table = true;
            } else if (in_table && code.rfind(".word", 0) == 0) {
                std::string list = code.substr(5);
                for (char& c : list)
                    if (c == ',') c = ' ';
                std::istringstream labels(list);
                while (labels >> label) order.push_back(label);
                in_table = false;
            }
        }
    }
    if (order.size() != message::count)
        throw std::runtime_error("the player's message table lists " + std::to_string(order.size()) +
                                 " messages, not " + std::to_string(message::count));
    std::vector<ProgramMessage> messages;
    for (size_t number = 0; number < order.size(); ++number) {
        auto text = texts.find(order[number]);
        if (text == texts.end()) throw std::runtime_error("no text for the player's " + order[number]);
        std::string body = text->second.substr(0, text->second.find('$'));
        ProgramMessage message;
        std::istringstream lines(body);
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (!line.empty()) message.lines.push_back(line);
        }
        if (message.lines.empty()) throw std::runtime_error("player message without text: " + order[number]);
        message.display = message.lines;
        if (message::names_a_file >> number & 1) message.display.push_back("\"FILENAME.EXT\"");
        messages.push_back(message);
    }
    return messages;
}

}  // namespace keyquill::manual
