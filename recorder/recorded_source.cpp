#include "recorder/recorded_source.hpp"

namespace keyquill::recorder {

namespace {

void note_nothing(const MacroNote&) {}

}  // namespace

void write_recorded_source(const uint8_t* old, uint32_t old_size, Recording recording, PutText put,
                           DefinedKeys& defined)
{
    start_defined_keys(defined);
    for (uint32_t i = 0; i < old_size; ++i) take_source_byte(defined, old[i]);
    for (uint32_t at = 0; at < old_size; at += 0x8000)
        put(reinterpret_cast<const char*>(old + at), uint16_t(old_size - at < 0x8000 ? old_size - at : 0x8000));
    if (old_size) put(appended_comment, sizeof appended_comment - 1);
    else put(break_setting, sizeof break_setting - 1);
    write_macros(recording, KeyList{defined.keys, defined.count}, put, note_nothing);
}

}  // namespace keyquill::recorder
