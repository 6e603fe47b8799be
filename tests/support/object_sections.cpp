#include "tests/support/object_sections.hpp"
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace object_sections {

namespace {

using Bytes = std::vector<char>;

const Bytes& contents(const std::string& path)
{
    static std::map<std::string, Bytes> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    return cache[path] = Bytes(std::istreambuf_iterator<char>(in), {});
}

template <typename T>
bool at(const Bytes& b, size_t offset, T& out)
{
    if (offset + sizeof(T) > b.size()) return false;
    std::memcpy(&out, b.data() + offset, sizeof(T));
    return true;
}

}  // namespace

Kind kind(const std::string& object, const std::string& section)
{
    const Bytes& b = contents(object);
    Elf32_Ehdr eh;
    if (!at(b, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32)
        return Kind::missing;
    Elf32_Shdr names;
    if (!at(b, eh.e_shoff + size_t(eh.e_shstrndx) * sizeof(Elf32_Shdr), names)) return Kind::missing;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf32_Shdr sh;
        if (!at(b, eh.e_shoff + size_t(i) * sizeof(Elf32_Shdr), sh)) return Kind::missing;
        size_t name = names.sh_offset + sh.sh_name;
        if (name >= b.size() || section != std::string(b.data() + name, strnlen(b.data() + name, b.size() - name)))
            continue;
        return (sh.sh_flags & SHF_EXECINSTR) ? Kind::code : Kind::data;
    }
    return Kind::missing;
}

}  // namespace object_sections
