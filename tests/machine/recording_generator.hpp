// Recordings from a seed, for the recorder's differential test: the key
// buffer as the hook leaves it when its program ends, and the source it
// goes into. Macro keys from those a macro can be named with, now and then
// one recorded twice, one the old source defines, one without a name;
// bodies of every nameable key, the characters 1Ch to FEh, characters on
// other scan codes, "{" in both forms, keys with neither a name nor a
// character, {ENTER} and names of every width falling on every column;
// empty and full buffers, a macro still open when the program ends; no
// old source, an empty one, or one from the compiler's source generator
// ending with or without CR LF or Ctrl-Z. Case n of a seed is the same on
// every machine.
#pragma once
#include <string>
#include <vector>
#include "compiler/key_names.hpp"
#include "recorder/defined_keys.hpp"
#include "recorder/hook_layout.h"
#include "recorder/key_text.hpp"
#include "source_generator.hpp"

namespace differential {

struct RecordingCase {
    std::vector<uint16_t> words;  // the buffer from its start, as far as the hook has filled it
    uint8_t mode = MODE_IDLE;     // the hook's when the program ends: idle, recording (a macro open) or full
    uint16_t macro_start = 0;     // recording: where the open macro's key word lies
    bool source_exists = false;
    std::string old_source;
};

class RecordingGenerator {
public:
    static RecordingCase make(uint64_t seed, uint64_t number)
    {
        RecordingGenerator g(seed * 0xC2B2AE3D27D4EB4Full + number * 0x165667B19E3779F9ull + 1, seed, number);
        return g.recording();
    }

private:
    RecordingGenerator(uint64_t state, uint64_t seed, uint64_t number) : r_(state), seed_(seed), number_(number) {}

    static constexpr unsigned room = HOOK_BUFFER_WORDS;

    RecordingCase recording()
    {
        RecordingCase c;
        old_source(c);
        const unsigned kind = r_.below(50);
        unsigned macros = kind == 0 ? 0 : kind < 3 ? 20 + r_.below(130) : 1 + r_.below(6);
        const bool fill = kind == 3;
        const bool open = !fill && r_.one_in(8);
        if (fill) macros = 1 + r_.below(40);
        for (unsigned m = 0; m < macros && c.words.size() + 3 < room; ++m) {
            const bool last = m + 1 == macros;
            const unsigned start = unsigned(c.words.size());
            c.words.push_back(macro_key());
            unsigned length = r_.one_in(30) ? 0 : 1 + r_.below(r_.one_in(10) ? 300 : 25);
            if (fill && last) length = room;  // to the buffer's end
            const unsigned run = r_.below(5);  // a body of one kind of key now and then
            for (unsigned k = 0; k < length && c.words.size() + 2 < room; ++k) c.words.push_back(body_key(run));
            if (open && last) {
                c.mode = MODE_RECORDING;
                c.macro_start = uint16_t(start);
                return c;
            }
            if (c.words.size() + 2 == room) {
                // the hook's last store: the key that takes the last free word ends the macro
                c.words.push_back(body_key(run));
                c.words.push_back(0);
                c.mode = MODE_FULL;
                return c;
            }
            c.words.push_back(0);
        }
        if (fill) c.mode = MODE_FULL;
        return c;
    }

    void old_source(RecordingCase& c)
    {
        const unsigned kind = r_.below(10);
        if (kind < 3) return;
        c.source_exists = true;
        if (kind == 3) return;
        std::string s = SourceGenerator::make(seed_ ^ 0x5EC0D, number_);
        if (s.size() > 20000) s.resize(20000 + r_.below(200));
        switch (r_.below(5)) {
        case 0: s += "\r\n"; break;
        case 1: s += "\x1A"; break;
        case 2: s += "\r\n\x1A"; break;
        default: break;
        }
        c.old_source = s;
        // the keys it defines, for macros that record them again
        keyquill::recorder::DefinedKeys d;
        keyquill::recorder::start_defined_keys(d);
        for (char b : s) keyquill::recorder::take_source_byte(d, uint8_t(b));
        defined_.assign(d.keys, d.keys + d.count);
    }

    static const std::vector<uint16_t>& macro_keys()
    {
        static const std::vector<uint16_t> keys = [] {
            std::vector<uint16_t> k(keyquill::compiler::key_number_count);
            k.resize(keyquill::recorder::list_macro_keys(k.data()));
            return k;
        }();
        return keys;
    }

    static const std::vector<uint16_t>& named_keys()
    {
        static const std::vector<uint16_t> keys = [] {
            std::vector<uint16_t> k;
            for (uint8_t n = 0; n < keyquill::compiler::key_number_count; ++n) {
                const uint16_t w = keyquill::compiler::key_number_word(n);
                if (!keyquill::is_directive(w)) k.push_back(w);
            }
            return k;
        }();
        return keys;
    }

    uint16_t macro_key()
    {
        const unsigned what = r_.below(20);
        if (what == 0 && !defined_.empty()) return defined_[r_.below(unsigned(defined_.size()))];
        if (what == 1 && !used_.empty()) return used_[r_.below(unsigned(used_.size()))];
        if (what == 2) return r_.pick<uint16_t>({0x1F1A, 0x0001, 0x2B1B, 0x8500});  // keys without a name
        const uint16_t key = macro_keys()[r_.below(unsigned(macro_keys().size()))];
        used_.push_back(key);
        return key;
    }

    uint16_t body_key(unsigned run)
    {
        const unsigned what = run == 0 ? r_.below(3) : r_.below(24);
        const uint8_t c = uint8_t(0x1C + r_.below(0xFE - 0x1C + 1));
        switch (what) {
        case 0: return keyquill::compiler::character_key_word(c);                             // as itself
        case 1: return named_keys()[r_.below(unsigned(named_keys().size()))];                  // by its name
        case 2: return 0x1C0D;                                                                 // {ENTER}
        case 3: return uint16_t(r_.below(256) << 8 | c);                                      // another layout
        case 4: return r_.pick<uint16_t>({0x1A7B, 0x007B, 0x2B7B, 0x1A7B});                   // "{"
        case 5: return r_.pick<uint16_t>({0x8500, 0x8600, 0xFFFF, 0x0100, 0x00E0, 0x017F});   // neither
        case 6: return uint16_t(r_.below(0xFFFF) + 1);                                        // anything but 0
        default:
            return what < 14 ? keyquill::compiler::character_key_word(c)
                             : named_keys()[r_.below(unsigned(named_keys().size()))];
        }
    }

    Random r_;
    uint64_t seed_, number_;
    std::vector<uint16_t> defined_, used_;
};

}  // namespace differential
