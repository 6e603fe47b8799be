// Command tails from a seed, as DOS could leave them at 80h: every length
// from 0 to 127, mostly a blank first but sometimes any other character
// there, runs of blanks (leading, between words, trailing), TABs inside
// words, data file names with and without dots (in the name, in a
// directory name), drive letters and backslashes, "/" words in the second
// and third place (/D, /d, /DOSRESIDENT, /E, /e, /X, ...), and now and then
// any byte up to FFh. Tail n of a seed is the same on every machine.
// No CR inside the text: DOS ends the line at the first one.
#pragma once
#include <string>
#include "script_generator.hpp"

namespace differential {

class TailGenerator {
public:
    static constexpr unsigned longest = 127;  // the length byte DOS may leave: 127 fills 81h-FFh

    static std::string make(uint64_t seed, uint64_t number)
    {
        Random r(seed * 0x9E3779B97F4A7C15ull ^ (number + 1) * 0xC2B2AE3D27D4EB4Full);
        const unsigned length = r.below(longest + 1);
        std::string t(1, r.one_in(8) ? any_byte(r) : ' ');
        if (r.one_in(3)) t += blanks(r);
        t += r.one_in(12) ? switch_word(r) : data_name(r);
        t += blanks(r);
        if (r.one_in(3)) t += switch_word(r) + blanks(r);
        t += r.one_in(3) ? switch_word(r) : program_name(r);
        while (t.size() < length) t += blanks(r) + (r.one_in(6) ? switch_word(r) : argument(r));
        t.resize(length);
        return t;
    }

    // The data file's options byte for tail n: mostly execution mode, now
    // and then bit 1 (resident whatever the tail says).
    static uint8_t options(uint64_t seed, uint64_t number)
    {
        Random r(seed ^ (number + 1) * 0x165667B19E3779F9ull);
        return uint8_t(r.below(2) | (r.one_in(8) ? 2 : 0));
    }

private:
    // Any byte but the CR.
    static char any_byte(Random& r)
    {
        const unsigned c = r.below(255);
        return char(c < 0x0D ? c : c + 1);
    }

    static std::string blanks(Random& r)
    {
        return std::string(r.one_in(2) ? 1 : 1 + r.below(r.one_in(4) ? 40 : 4), ' ');
    }

    // A name's characters: letters and digits, sometimes a TAB, a dot or any byte.
    static std::string name_chars(Random& r, unsigned most)
    {
        static const char plain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-$~!";
        std::string s;
        for (unsigned n = 1 + r.below(most); n; --n) {
            const unsigned roll = r.below(100);
            s += roll < 3 ? '\t' : roll < 7 ? any_byte(r) : roll < 9 ? '.' : plain[r.below(sizeof plain - 1)];
        }
        return s;
    }

    static std::string data_name(Random& r)
    {
        std::string s;
        if (r.one_in(5)) s += r.pick<const char*>({"C:", "A:", "c:", "Q:", "C:\\", "\\"});
        for (unsigned dirs = r.one_in(4) ? 1 + r.below(3) : 0; dirs; --dirs)
            s += name_chars(r, 8) + (r.one_in(3) ? "." + name_chars(r, 3) : "") + "\\";
        s += name_chars(r, r.one_in(10) ? 60 : 8);
        if (r.one_in(3)) s += "." + (r.one_in(6) ? "" : name_chars(r, 3));
        return s;
    }

    static std::string program_name(Random& r)
    {
        std::string s = r.one_in(6) ? r.pick<std::string>({"C:\\", "A:", "..\\", "BIN\\"}) : "";
        s += name_chars(r, 8);
        if (r.one_in(2)) s += r.pick<std::string>({".COM", ".EXE", ".BAT", ".com", "."});
        return s;
    }

    static std::string switch_word(Random& r)
    {
        std::string s = r.pick<std::string>({"/D", "/d", "/DOSRESIDENT", "/dos", "/E", "/e", "/EXTRA", "/Ex", "/X",
                                             "/x", "/", "//", "/\t", "/D\t", "/E\t", "-D", "\\D", "/ED", "/DE"});
        if (r.one_in(5)) s += name_chars(r, 4);
        return s;
    }

    static std::string argument(Random& r)
    {
        return r.one_in(4) ? program_name(r) : name_chars(r, 12);
    }
};

}  // namespace differential
