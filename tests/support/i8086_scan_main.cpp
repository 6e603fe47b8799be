// keyquill-i8086-scan IMAGE ORIGIN [--from SYMBOL] [--until SYMBOL]: the
// static 8086 scan of a built DOS image with its map (IMAGE.map), code
// sections told by their objects' flags, between two symbols or marks of
// the map when they are given. Prints each routine that holds newer code and the figure line;
// fails on any such instruction, on a routine that does not decode to its
// end, and on an image or map it cannot read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include "tests/support/i8086_scan.hpp"
#include "tests/support/object_sections.hpp"

namespace {

std::string hex_bytes(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", v);
        s += b;
    }
    return s;
}

void print(const char* what, const i8086::Finding& f)
{
    std::printf("  %s+%04X (%04X): %s: %s [%s]\n", f.routine.c_str(), unsigned(f.routine_offset),
                unsigned(f.address), what, f.why.c_str(), hex_bytes(f.bytes).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: keyquill-i8086-scan IMAGE ORIGIN [--from SYMBOL] [--until SYMBOL]\n");
        return 2;
    }
    std::string path = argv[1], name = path.substr(path.find_last_of('/') + 1);
    uint32_t origin = uint32_t(std::stoul(argv[2], nullptr, 0));
    std::ifstream image_in(path, std::ios::binary), map_in(path + ".map");
    if (!image_in || !map_in) {
        std::printf("%s: image or map missing (%s, %s.map)\n", name.c_str(), path.c_str(), path.c_str());
        return 1;
    }
    std::vector<uint8_t> image{std::istreambuf_iterator<char>(image_in), {}};
    linker_map::Map map = linker_map::read(map_in);

    i8086::Extent extent;
    std::string what = name;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        const linker_map::Symbol* s = map.symbol(argv[i + 1]);
        if ((option != "--from" && option != "--until") || !s) {
            std::printf("%s: %s %s: no such symbol in its map\n", name.c_str(), argv[i], argv[i + 1]);
            return 1;
        }
        (option == "--from" ? extent.begin : extent.end) = s->address;
        what += (option == "--from" ? " from " : " until ") + s->name;
    }
    bool unreadable = false;
    auto is_code = [&](const linker_map::InputSection& s) {
        if (s.object.empty()) return false;  // bytes the linker script writes itself
        object_sections::Kind k = object_sections::kind(s.object, s.name);
        if (k == object_sections::Kind::missing) {
            std::printf("%s: section %s not found in %s\n", name.c_str(), s.name.c_str(), s.object.c_str());
            unreadable = true;
        }
        return k == object_sections::Kind::code;
    };
    i8086::ScanReport r = i8086::scan(image, origin, map, is_code, extent);

    // One line per routine: how many, and the first with its bytes.
    std::map<std::string, unsigned> per_routine;
    for (const i8086::Finding& f : r.beyond)
        if (per_routine[f.routine]++ == 0) print("first beyond the 8086", f);
    for (const auto& [routine, count] : per_routine)
        std::printf("  %s: %u beyond the 8086\n", routine.c_str(), count);
    for (const i8086::Finding& f : r.misread) print("does not decode", f);

    std::printf("8086 scan: %s %u instructions, %zu beyond the 8086\n", what.c_str(), r.instructions,
                r.beyond.size());
    if (r.instructions == 0) std::printf("%s: no code found to scan\n", name.c_str());
    return r.beyond.empty() && r.misread.empty() && r.instructions > 0 && !unreadable ? 0 : 1;
}
