#include "tests/support/linker_map.hpp"
#include <algorithm>
#include <sstream>

namespace linker_map {

namespace {

bool hex(const std::string& word, uint32_t& value)
{
    if (word.size() < 3 || word.compare(0, 2, "0x") != 0) return false;
    size_t used = 0;
    value = uint32_t(std::stoul(word, &used, 16));
    return used == word.size();
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

const Symbol* Map::symbol(const std::string& name) const
{
    for (const auto* list : {&symbols, &marks})
        for (const Symbol& s : *list)
            if (s.name == name) return &s;
    return nullptr;
}

Map read(std::istream& in)
{
    Map map;
    std::string line, pending;  // a section name too long for its line: its numbers follow on the next
    bool in_memory_map = false;
    InputSection under;  // the last input section listed
    while (std::getline(in, line)) {
        if (line.rfind("Linker script and memory map", 0) == 0) in_memory_map = true;
        if (line.rfind("/DISCARD/", 0) == 0 || line.rfind("LOAD ", 0) == 0) in_memory_map = false;
        if (!in_memory_map) continue;
        std::vector<std::string> w = words(line);
        uint32_t address = 0, size = 0;
        // An input section sits one blank in: " .name 0xADDR 0xSIZE object".
        if (line.size() > 1 && line[0] == ' ' && line[1] == '.') {
            if (w.size() == 1) {
                pending = w[0];
                continue;
            }
            if (w.size() >= 3 && hex(w[1], address) && hex(w[2], size)) {
                map.sections.push_back({w[0], address, size, w.size() > 3 ? w[3] : ""});
                under = map.sections.back();
            }
            pending.clear();
            continue;
        }
        if (!pending.empty() && w.size() >= 2 && hex(w[0], address) && hex(w[1], size)) {
            map.sections.push_back({pending, address, size, w.size() > 2 ? w[2] : ""});
            under = map.sections.back();
            pending.clear();
            continue;
        }
        pending.clear();
        // A symbol: "                0xADDR                name" (an assignment has more words).
        if (line.size() > 1 && line[0] == ' ' && line[1] == ' ' && w.size() == 2 && hex(w[0], address))
            map.symbols.push_back({w[1], address, under.name, under.address});
        // A mark: "                0xADDR                        name = ."
        if (w.size() == 4 && w[2] == "=" && w[3] == "." && hex(w[0], address)) map.marks.push_back({w[1], address, "", 0});
    }
    auto by_address = [](const auto& a, const auto& b) { return a.address < b.address; };
    std::stable_sort(map.sections.begin(), map.sections.end(), by_address);
    std::stable_sort(map.symbols.begin(), map.symbols.end(), by_address);
    return map;
}

}  // namespace linker_map
