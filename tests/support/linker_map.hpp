// What GNU ld's -Map file says about a linked image: every input section
// placed (name, address, size, the object it came from) and every symbol
// with its address, so a scan can walk an image routine by routine.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace linker_map {

struct InputSection {
    std::string name;    // ".text.continue_startup"
    uint32_t address = 0;
    uint32_t size = 0;
    std::string object;  // the .o file; empty for bytes the script itself places
};

struct Symbol {
    std::string name;
    uint32_t address = 0;
    // The input section it is listed under (empty for the script's marks):
    // sections placed over one another (NOLOAD) have their own symbols.
    std::string section;
    uint32_t section_address = 0;
};

struct Map {
    std::vector<InputSection> sections;  // in address order
    std::vector<Symbol> symbols;         // in address order
    std::vector<Symbol> marks;           // the script's own "name = ." assignments (filter_stretch_end)
    // A symbol or a mark by name; nullptr when absent.
    const Symbol* symbol(const std::string& name) const;
};

// Reads the memory map part; discarded sections are left out, and of the
// script's assignments only those of an address (". ").
Map read(std::istream& in);

}  // namespace linker_map
