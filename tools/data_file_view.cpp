#include "tools/data_file_view.hpp"
#include <cstdio>
#include "common/data_file_check.hpp"
#include "tools/key_names.hpp"

namespace keyquill::tools {

namespace df = data_file;

namespace {

std::string hex_word(KeyWord key)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", key);
    return text;
}

ViewReading refused(std::string fault, uint32_t offset)
{
    return ViewReading{{}, std::move(fault), offset};
}

std::string no_name(const char* what, KeyWord key)
{
    return std::string(what) + " " + hex_word(key) + " that no expression key yields";
}

}  // namespace

ViewReading read_data_file_view(const uint8_t* bytes, size_t size)
{
    df::Check check = df::check_data_file(bytes, size);
    if (check.fault != df::Fault::none) return refused(df::fault_name(check.fault), check.offset);

    ViewReading reading{{bytes[df::options_offset] == df::option_break_off,
                         df::word_at(bytes, df::toggle_offset), {}},
                        {}, 0};
    DataFileView& view = reading.view;
    if (view.toggle != df::no_toggle && key_name_text(view.toggle).empty())
        return refused(no_name("toggle key word", view.toggle), df::toggle_offset);
    // The check has proved the layout: each declaration ends in its terminator.
    for (uint32_t offset = df::head_size; offset < size;) {
        MacroView macro{df::word_at(bytes, offset), offset, {}};
        if (key_name_text(macro.key).empty()) return refused(no_name("macro key word", macro.key), offset);
        for (offset += 2; df::word_at(bytes, offset) != df::terminator; offset += 2) {
            KeyWord word = df::word_at(bytes, offset);
            if (keystroke_text(word).empty()) return refused(no_name("key word", word), offset);
            macro.words.push_back(word);
        }
        offset += 2;
        view.macros.push_back(std::move(macro));
    }
    return reading;
}

std::string fault_text(const ViewReading& reading)
{
    char where[40];
    std::snprintf(where, sizeof where, " at offset %u (%04Xh)", unsigned(reading.offset), unsigned(reading.offset));
    return reading.fault + where;
}

}  // namespace keyquill::tools
