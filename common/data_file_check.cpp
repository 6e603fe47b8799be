/*
 * Walks the bytes of a data file once, front to back, and stops at the first fault. Size, options
 * byte and toggle key word come first; then each macro key is tested and entered in a bit set, and
 * its key words are read up to the terminator. The result gives the fault, its offset and the
 * number of complete declarations before it.
 */
#include "common/data_file_check.hpp"

namespace keyquill::data_file {

namespace {

Check fault_at(Fault fault, uint32_t offset, uint16_t macros)
{
    return Check{fault, offset, macros};
}

// Macro keys met so far, for the duplicate test: one bit per key word.
struct KeySet {
    uint8_t bits[8192] = {};
    // Returns false if the key word was already in. The high 13 bits pick the byte and the low 3
    // the bit: 1E01h is bit 1 of byte 960.
    bool insert(KeyWord key)
    {
        uint8_t& byte = bits[key >> 3];
        uint8_t bit = uint8_t(1u << (key & 7));
        bool fresh = !(byte & bit);
        byte |= bit;
        return fresh;
    }
};

}  // namespace

Check check_data_file(const uint8_t* bytes, size_t size)
{
    // An odd size leaves an even number of bytes after the 3-byte head, so no word read below
    // passes the end.
    if (size % 2 == 0 || size < smallest_size || size > largest_size)
        return fault_at(Fault::size, 0, 0);
    if (bytes[options_offset] > option_break_off)
        return fault_at(Fault::options, options_offset, 0);
    KeyWord toggle = word_at(bytes, toggle_offset);
    if (toggle != no_toggle && !is_macro_definable(toggle))
        return fault_at(Fault::toggle, toggle_offset, 0);

    KeySet seen;
    // The toggle key counts as taken, so a macro on it is reported as a repeat.
    if (toggle != no_toggle) seen.insert(toggle);
    uint16_t macros = 0;
    uint32_t offset = head_size;
    while (offset < size) {
        KeyWord key = word_at(bytes, offset);
        if (is_directive(key)) return fault_at(Fault::directive_code, offset, macros);
        if (!is_macro_definable(key)) return fault_at(Fault::macro_key, offset, macros);
        if (!seen.insert(key)) return fault_at(Fault::duplicate_macro_key, offset, macros);
        uint32_t start = offset += 2;
        for (;;) {
            if (offset >= size) return fault_at(Fault::unterminated_macro, offset, macros);
            KeyWord word = word_at(bytes, offset);
            offset += 2;
            if (word == terminator) break;
            if (is_directive(word)) return fault_at(Fault::directive_code, offset - 2, macros);
        }
        // Only the terminator was read: the first word ended the macro.
        if (offset - start == 2) return fault_at(Fault::empty_macro, start, macros);
        ++macros;
    }
    return Check{Fault::none, 0, macros};
}

const char* fault_name(Fault fault)
{
    switch (fault) {
    case Fault::none: return "none";
    case Fault::size: return "size";
    case Fault::options: return "options byte";
    case Fault::toggle: return "toggle key word";
    case Fault::macro_key: return "macro key word not definable";
    case Fault::duplicate_macro_key: return "macro key word repeated";
    case Fault::empty_macro: return "empty macro";
    case Fault::unterminated_macro: return "declaration without terminator";
    case Fault::directive_code: return "directive code";
    case Fault::stamp: return "date and time";
    }
    return "?";
}

}  // namespace keyquill::data_file
