// A data file read into its parts, refused unless the compiler could have
// written it: the shared invariant check first, then every key word must be
// one that a name or a character of a source yields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "common/key_word.hpp"

namespace keyquill::tools {

struct MacroView {
    KeyWord key;
    uint32_t offset;             // of its macro key word
    std::vector<KeyWord> words;  // the keystrokes, terminator excluded
};

struct DataFileView {
    bool break_off;
    KeyWord toggle;  // data_file::no_toggle when none
    std::vector<MacroView> macros;
};

struct ViewReading {
    DataFileView view;
    std::string fault;  // empty when the file is sound
    uint32_t offset;    // where the fault lies
    bool ok() const { return fault.empty(); }
};

ViewReading read_data_file_view(const uint8_t* bytes, size_t size);

// "FAULT at offset N (XXXXh)", for messages.
std::string fault_text(const ViewReading& reading);

}  // namespace keyquill::tools
