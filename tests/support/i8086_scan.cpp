#include "tests/support/i8086_scan.hpp"
#include <algorithm>
#include "tests/support/i8086_decoder.hpp"

namespace i8086 {

namespace {

struct Routine {
    std::string name;
    uint32_t begin, end;
};

// The section cut at each symbol of it (a section placed over it has
// symbols of its own).
std::vector<Routine> routines(const linker_map::InputSection& s, uint32_t begin, uint32_t end,
                              const linker_map::Map& map)
{
    std::vector<Routine> out{{s.name, begin, end}};
    for (const linker_map::Symbol& sym : map.symbols) {
        if (sym.address < s.address || sym.address >= end) continue;
        if (sym.section != s.name || sym.section_address != s.address) continue;
        if (sym.address <= out.back().begin) {  // the routine the scan starts in, or one that begins here
            out.back().name = sym.name;
            continue;
        }
        out.back().end = sym.address;
        out.push_back({sym.name, sym.address, end});
    }
    return out;
}

}  // namespace

ScanReport scan(std::span<const uint8_t> image, uint32_t origin, const linker_map::Map& map,
                const std::function<bool(const linker_map::InputSection&)>& is_code, Extent extent)
{
    ScanReport report;
    for (const linker_map::InputSection& s : map.sections) {
        uint32_t begin = std::max(s.address, extent.begin), end = std::min(s.address + s.size, extent.end);
        if (s.size == 0 || begin >= end || !is_code(s)) continue;
        for (const Routine& r : routines(s, begin, end, map)) {
            for (uint32_t at = r.begin; at < r.end;) {
                auto finding = [&](std::span<const uint8_t> bytes, std::string why) {
                    return Finding{r.name, at, at - r.begin, {bytes.begin(), bytes.end()}, std::move(why)};
                };
                if (at < origin || r.end - origin > image.size()) {
                    report.misread.push_back(finding({}, "lies outside the image"));
                    break;
                }
                std::span<const uint8_t> rest = image.subspan(at - origin, r.end - at);
                Instruction i = decode(rest);
                if (i.length == 0) {
                    report.misread.push_back(finding(rest.first(std::min<size_t>(rest.size(), 8)),
                                                     "an instruction runs across the routine's end"));
                    break;
                }
                ++report.instructions;
                if (i.beyond) report.beyond.push_back(finding(rest.first(i.length), i.beyond));
                at += uint32_t(i.length);
            }
        }
    }
    return report;
}

}  // namespace i8086
