#include "tests/support/label_contracts.hpp"
#include <cctype>
#include <sstream>

namespace label_contracts {

namespace {

std::string trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A section holds code when its flags name "x", or, given without flags,
// when its name is a text section's.
bool code_section(const std::string& operands)
{
    std::string name = trimmed(operands.substr(0, operands.find(',')));
    size_t quote = operands.find('"');
    if (quote == std::string::npos) return starts_with(name, ".text") || name.find(".text.") != std::string::npos;
    size_t end = operands.find('"', quote + 1);
    return operands.substr(quote + 1, end - quote - 1).find('x') != std::string::npos;
}

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$'; }
bool name_char(char c) { return name_start(c) || std::isdigit(static_cast<unsigned char>(c)); }

}  // namespace

std::vector<Finding> check(const std::string& source)
{
    std::vector<Finding> found;
    std::istringstream in(source);
    std::string raw;
    bool code = true;             // an object file starts in .text
    std::vector<bool> pushed;     // .pushsection's saved state
    bool previous = true;         // for .previous
    unsigned macro_depth = 0, number = 0;
    while (std::getline(in, raw)) {
        ++number;
        size_t comment_at = raw.find("//");
        std::string text = trimmed(raw.substr(0, comment_at));
        std::string comment = comment_at == std::string::npos ? "" : trimmed(raw.substr(comment_at + 2));
        std::string directive = text.substr(0, text.find_first_of(" \t"));
        std::string operands = trimmed(text.substr(directive.size()));
        if (directive == ".macro") ++macro_depth;
        if (directive == ".endm" && macro_depth) --macro_depth;
        if (macro_depth || directive == ".endm") continue;
        auto enter = [&](bool is_code) { previous = code; code = is_code; };
        if (directive == ".section") enter(code_section(operands));
        else if (directive == ".text") enter(true);
        else if (directive == ".data" || directive == ".bss") enter(false);
        else if (directive == ".pushsection") { pushed.push_back(code); code = code_section(operands); }
        else if (directive == ".popsection" && !pushed.empty()) { code = pushed.back(); pushed.pop_back(); }
        else if (directive == ".previous") std::swap(code, previous);

        // A label opens the line: a name or a number, then a colon.
        size_t n = 0;
        while (n < text.size() && (n ? name_char(text[n]) : name_start(text[n]) || std::isdigit(static_cast<unsigned char>(text[n]))))
            ++n;
        if (n == 0 || n >= text.size() || text[n] != ':') continue;
        std::string label = text.substr(0, n);
        if (std::isdigit(static_cast<unsigned char>(label[0]))) {
            bool digits = label.find_first_not_of("0123456789") == std::string::npos;
            if (digits) found.push_back({number, label, "numeric label"});
            continue;
        }
        if (starts_with(label, ".L") || !code) continue;
        if (!starts_with(comment, "in:")) found.push_back({number, label, "no contract"});
    }
    return found;
}

}  // namespace label_contracts
