// Offsets of an image's linker symbols, read from the map the build writes
// beside it, so tests follow the layout instead of copying addresses.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

inline uint16_t map_symbol(const std::string& image, const std::string& symbol)
{
    std::ifstream in(std::string(KEYQUILL_DOS_DIR) + "/" + image + ".map");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string address, name;
        if (words >> address >> name && name == symbol) return uint16_t(std::stoul(address, nullptr, 16));
    }
    ADD_FAILURE() << symbol << " not in " << image << ".map";
    return 0;
}
