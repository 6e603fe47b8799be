// Request scripts from a seed: random data files (3 bytes, empty and
// duplicate declarations, a missing final terminator, no terminators at
// all), the copy loaded with or without the enhanced-keyboard switch over
// an enhanced or an older BIOS, and random mixes of reads, checks, other
// functions, the toggle key, grey and keypad keys, macro keys typed during
// playback, another program taking the 1Bh vector over, and Ctrl-Break at
// chosen instructions.
// Script n of a seed is the same on every machine, so a report's seed and
// number rebuild it alone. Scripts over hand-made data files draw their
// requests the same way.
#pragma once
#include <initializer_list>
#include "filter_script.hpp"
#include "tests/support/data_file_bytes.hpp"

namespace differential {

// splitmix64: small, and the same sequence everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return unsigned(next() % n); }
    bool one_in(unsigned n) { return below(n) == 0; }
    template <class T>
    T pick(std::initializer_list<T> from)
    {
        return from.begin()[below(unsigned(from.size()))];
    }

private:
    uint64_t state_;
};

namespace keys {
constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, SHIFT_F1 = 0x5400, ALT_F10 = 0x7100, UP = 0x4800, GREY_UP = 0x48E0,
                   GREY_DOWN = 0x50E0, CTRL_A = 0x1E01, ENTER = 0x1C0D, CTRL_ENTER = 0x1C0A, ESC = 0x011B,
                   TAB = 0x0F09, CTRL_BACKSLASH = 0x2B1C, A = 0x1E61, X = 0x2D78, Y = 0x1579, NONE = 0xFFFF;
// As the BIOS buffer holds them: the keypad's Enter, Ctrl-Enter and slash,
// and two keys only the enhanced functions give (F11; Alt-Esc, as 0100h).
constexpr uint16_t KEYPAD_ENTER = 0xE00D, KEYPAD_CTRL_ENTER = 0xE00A, KEYPAD_SLASH = 0xE02F, F11 = 0x8500,
                   ALT_ESC = 0x01F0;
}  // namespace keys

class ScriptGenerator {
public:
    static Script make(uint64_t seed, uint64_t number)
    {
        Random r(seed * 0x100000001B3ull ^ (number + 1) * 0xD6E8FEB86659FD93ull);
        Script s;
        s.file = data_file(r);
        s.switches.enhanced = r.one_in(2);
        s.bios_answers_0_as_10h = r.one_in(5);
        const unsigned requests = 1 + r.below(24);
        for (unsigned i = 0; i < requests; ++i) s.requests.push_back(request(r, i == 0, s.switches.enhanced, {}));
        // one Ctrl-Break in a third of the scripts, mostly early in a request
        if (r.one_in(3)) {
            Request& hit = s.requests[r.below(requests)];
            hit.break_after = 1 + (r.one_in(2) ? r.below(40) : r.below(500));
        }
        return s;
    }

    // Script n over a given data file, without Ctrl-Break (the model would
    // try a break at every step of a long lookup): the requests as above,
    // a third of the typed keys drawn from `keys` (the file's own macro
    // keys, say).
    static Script over(const std::vector<uint8_t>& file, const std::vector<uint16_t>& keys, uint64_t seed,
                       uint64_t number)
    {
        Random r(seed * 0x2545F4914F6CDD1Dull ^ (number + 1) * 0x9E3779B97F4A7C15ull);
        Script s;
        s.file = file;
        s.switches.enhanced = r.one_in(2);
        s.bios_answers_0_as_10h = r.one_in(5);
        const unsigned requests = 1 + r.below(24);
        for (unsigned i = 0; i < requests; ++i) s.requests.push_back(request(r, i == 0, s.switches.enhanced, keys));
        return s;
    }

private:
    // Keys a declaration may start with: definable ones, and a few that a
    // lookup never matches (ASCII 1Ch or more).
    static uint16_t macro_key(Random& r)
    {
        using namespace keys;
        return r.pick({F1, F2, SHIFT_F1, ALT_F10, UP, CTRL_A, ENTER, CTRL_ENTER, ESC, TAB, A, GREY_UP});
    }
    static uint16_t typed_key(Random& r)
    {
        using namespace keys;
        if (r.one_in(40)) return 0x0000;  // what a real BIOS leaves after Ctrl-Break
        if (r.one_in(6)) return r.pick({GREY_DOWN, KEYPAD_ENTER, KEYPAD_CTRL_ENTER, KEYPAD_SLASH, F11, ALT_ESC});
        return r.pick({F1, F2, SHIFT_F1, ALT_F10, UP, GREY_UP, CTRL_A, ENTER, ESC, CTRL_BACKSLASH, A, X, Y});
    }

    static std::vector<uint8_t> data_file(Random& r)
    {
        const uint8_t options = uint8_t(r.below(4));
        const uint16_t toggle = r.one_in(3) ? keys::NONE : macro_key(r);
        std::vector<std::vector<uint16_t>> macros(r.below(7));
        for (auto& m : macros) {
            m.push_back(macro_key(r));
            for (unsigned n = r.one_in(5) ? 0 : 1 + r.below(5); n; --n)
                m.push_back(r.one_in(4) ? macro_key(r) : r.one_in(8) ? toggle : typed_key(r));
            for (uint16_t& w : m)
                if (w == 0) w = keys::X;  // a 0 inside would end the declaration there
        }
        std::vector<uint8_t> file = test_support::data_file(options, toggle, macros);
        if (macros.empty()) return file;
        if (r.one_in(12)) {
            // no terminators at all
            std::vector<uint8_t> bare(file.begin(), file.begin() + 3);
            for (auto& m : macros)
                for (uint16_t w : m) bare.insert(bare.end(), {uint8_t(w), uint8_t(w >> 8)});
            return bare;
        }
        if (r.one_in(5)) file.erase(file.end() - 2, file.end());  // the last declaration lacks its 0 word
        return file;
    }

    // With the enhanced-keyboard switch half the reads and checks are 10h and 11h.
    static Request request(Random& r, bool first, bool enhanced, const std::vector<uint16_t>& keys)
    {
        Request q;
        for (unsigned n = first ? 2 + r.below(5) : r.one_in(2) ? 1 + r.below(3) : 0; n; --n)
            q.typed.push_back(!keys.empty() && r.one_in(3) ? keys[r.below(unsigned(keys.size()))] : typed_key(r));
        q.break_taken = r.one_in(30);
        const unsigned roll = r.below(100);
        const uint8_t extended = enhanced && r.one_in(2) ? 0x10 : 0x00;
        uint8_t function = roll < 40   ? extended
                           : roll < 65 ? uint8_t(extended | 0x01)
                           : roll < 70 ? 0x02
                           : roll < 75 ? 0x05
                           : roll < 82 ? 0x10
                           : roll < 89 ? 0x11
                           : roll < 92 ? 0x12
                                       : r.pick<uint8_t>({0x03, 0x04, 0x06, 0x0F, 0x20, 0x80, 0xFF});
        q.ax = uint16_t(function << 8 | r.below(256));
        q.cx = function == 0x05 ? typed_key(r) : uint16_t(r.next());
        // any arithmetic flags and direction; interrupts mostly enabled
        q.flags = uint16_t((r.next() & 0x0CD5) | 0x0002 | (r.one_in(10) ? 0 : flag_if));
        return q;
    }
};

}  // namespace differential
