#include "recorder/shell_name.hpp"

namespace keyquill::recorder {

namespace {

// The environment lies in its own segment: reached through FS, since ES
// must equal DS while C++ runs.
uint8_t environment_byte(uint16_t segment, uint16_t offset)
{
    uint8_t b;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%%bx), %0" : "=q"(b) : "r"(segment), "b"(offset) : "memory");
    return b;
}

constexpr char key[] = "COMSPEC=";
constexpr uint16_t environment_limit = 32768;  // DOS's largest environment

}  // namespace

bool comspec(uint16_t segment, char* name, uint8_t room)
{
    // entries "NAME=value\0", one after another, an empty one last
    for (uint16_t at = 0; at < environment_limit && environment_byte(segment, at);) {
        uint8_t k = 0;
        while (key[k] && environment_byte(segment, uint16_t(at + k)) == uint8_t(key[k])) ++k;
        if (!key[k]) {
            uint8_t n = 0;
            for (at = uint16_t(at + k); n + 1 < room && environment_byte(segment, at); ++at) name[n++] = char(environment_byte(segment, at));
            name[n] = 0;
            return n != 0;
        }
        while (at < environment_limit && environment_byte(segment, at)) ++at;
        ++at;
    }
    return false;
}

}  // namespace keyquill::recorder
