// The compiler's report blocks in the manual's words: the catalogue's lines,
// then what the block's form adds (a name, the line, "Compile cancelled.").
#include <stdexcept>
#include <string_view>
#include "compiler/diagnostics.hpp"
#include "payload/formatter/manual_program_messages.hpp"

namespace keyquill::manual {
namespace {

// Splits one catalogue entry at its line feeds and drops the carriage returns. The "$" is the
// loop's only stop, so the text must hold one. "A\r\n\r\nB$" gives "A", "" and "B"; a line feed
// right before the "$" adds no empty line.
std::vector<std::string> printed_lines(const char* text)
{
    std::vector<std::string> lines;
    std::string line;
    for (; *text != '$'; ++text) {
        if (*text == '\r') continue;
        if (*text == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *text;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Builds two views of each message: display holds what the screen shows, placeholders included,
// while lines keeps just the fixed words.
std::vector<ProgramMessage> compiler_messages()
{
    using namespace keyquill::compiler;
    std::vector<ProgramMessage> messages;
    for (uint8_t number = 0; number < message_count; ++number) {
        const char* text = message_text(number);
        uint8_t form = message_form(number);
        ProgramMessage message;
        for (const std::string& line : printed_lines(text)) {
            if (line.empty()) continue;
            message.display.push_back(trimmed(line));
            // The internal block's offset line is the report's, not the message's.
            if (line.rfind("This occurred", 0) == 0) message.display.back() += " n";
            else message.lines.push_back(trimmed(line));
        }
        // Past this check display has at least one line too, so the back() call further down has
        // something to append to.
        if (message.lines.empty()) throw std::runtime_error("compiler message without text");
        // The order of these tests is the order in which the additions appear in display.
        if (form & report_form::braced_text) message.display.push_back("{key name}");
        if (form & report_form::braced_macro) message.display.push_back("{macro key}");
        if (form & report_form::quoted_file) message.display.push_back("\"FILENAME.EXT\"");
        if (form & report_form::line) message.display.push_back("This occurred on line: n");
        if (form & report_form::cancelled) {
            // The catalogue runs on past this entry's "$".
            std::string whole(text, std::string_view(text).find('$') + 1);
            // The copy includes the "$", so an entry that ends its own line closes with "\r\n$"
            // and the cancel notice gets a new line. Otherwise the notice joins the last display
            // line, which may be a placeholder added just above. Entries with the offset form take
            // the separate line in either case.
            bool same_line = whole.size() < 3 || whole.compare(whole.size() - 3, 3, "\r\n$") != 0;
            if (same_line && !(form & report_form::offset))
                message.display.back() += " Compile cancelled.";
            else
                message.display.push_back("Compile cancelled.");
        }
        messages.push_back(message);
    }
    return messages;
}

}  // namespace keyquill::manual
