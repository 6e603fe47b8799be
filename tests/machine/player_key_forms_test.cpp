// The function-0 rule (player/model/function_0_form.hpp) against the
// shipped bytes: the player's stretch with /E and the recorder's hook with
// /E, over every key a real BIOS stores (tests/support/stored_keys.hpp),
// over F0h words should a BIOS hand one on as stored, and for the stretch
// over every word the rule changes.
#include <algorithm>
#include <optional>
#include <string>
#include <gtest/gtest.h>
#include "caller_registers.hpp"
#include "image_map.hpp"
#include "machine.hpp"
#include "player/model/function_0_form.hpp"
#include "recorder/source_writer.hpp"
#include "tests/support/data_file_bytes.hpp"
#include "tests/support/stored_keys.hpp"

// libunicorn keeps some translation-block bookkeeping when code is written
// over translated code (each interrupt() call writes its caller stub).

namespace {

using keyquill::function_0_form;
using machine::Ending;
using machine::Machine;
using machine::Registers;
using test_support::FormMacro;
using test_support::stored_keys;

constexpr uint16_t NONE = 0xFFFF, X = 0x2D78, LEARN = 0x8300, F5 = 0x3F00, A = 0x1E61;

std::string name(const test_support::StoredKey& k) { return std::string(k.modifier) + " " + k.key; }

// A keyboard handler below the program under test that gives its list of
// words as they are, whatever the function, and then goes on to the BIOS:
// a BIOS that hands an F0h word on as stored, which none seen does.
class WordsAsStored {
public:
    static constexpr uint16_t at = 0x0C00, cursor = at + 0x40, end = cursor + 2, list = end + 2;

    explicit WordsAsStored(Machine& m) : m_(m)
    {
        const uint8_t bios = 0x16 * machine::rom::stub_size;
        m.poke(Machine::rom_segment, at, {
            0x56,                                                        // push si
            0x2E, 0x8B, 0x36, uint8_t(cursor), uint8_t(cursor >> 8),     // mov si, cs:[cursor]
            0x2E, 0x3B, 0x36, uint8_t(end), uint8_t(end >> 8),           // cmp si, cs:[end]
            0x73, 0x0C,                                                  // jae the BIOS
            0x2E, 0x8B, 0x04,                                            // mov ax, cs:[si]
            0x46, 0x46,                                                  // inc si, twice
            0x2E, 0x89, 0x36, uint8_t(cursor), uint8_t(cursor >> 8),     // mov cs:[cursor], si
            0x5E, 0xCF,                                                  // pop si; iret
            0x5E, 0xEA, bios, 0x00, 0x00, 0xF0,                          // pop si; jmp far the BIOS's stub
        });
        give({});
        m.set_vector(0x16, {at, Machine::rom_segment});
    }
    void give(const std::vector<uint16_t>& words)
    {
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
        m_.poke(Machine::rom_segment, list, bytes);
        const uint16_t last = uint16_t(list + bytes.size());
        m_.poke(Machine::rom_segment, cursor, {uint8_t(list), uint8_t(list >> 8), uint8_t(last), uint8_t(last >> 8)});
    }

private:
    Machine& m_;
};

machine::Scenario player(std::vector<uint8_t> file)
{
    machine::Scenario s;
    s.files = {machine::dos_file("MACRO.COM"), machine::File{"C:\\M.KEY", std::move(file)}};
    return s;
}

void stay_resident(Machine& m)
{
    ASSERT_EQ(m.start("C:\\MACRO.COM", " M /E /D"), 0);
    const machine::Outcome o = m.run();
    ASSERT_EQ(o.ending, Ending::stayed_resident) << o.console;
}

// One read with 10h from a caller: the key word it got.
uint16_t read_10h(Machine& m)
{
    const Registers out = m.interrupt(0x16, machine::caller_registers(0xA1A21000, 0xC3C2C1C0, 0x0ED7));
    EXPECT_EQ(m.last_outcome().ending, Ending::terminated) << name(m.last_outcome().ending);
    return uint16_t(out.eax);
}

// Macros on the forms, each playing its own word; or declarations of a
// word beside each form (its scan code, another ASCII byte), which start
// the lookup and match nothing.
std::vector<uint8_t> forms_file(const std::vector<FormMacro>& macros, bool beside = false)
{
    std::vector<std::vector<uint16_t>> declared;
    for (const FormMacro& m : macros) declared.push_back({uint16_t(beside ? m.form ^ 1 : m.form), m.played});
    return test_support::data_file(0, NONE, declared);
}

// Each key as a real BIOS stores it, read with 10h through the emulated
// BIOS: the macro on its function-0 form plays; with only words beside the
// form declared, it comes back exactly as 10h gave it.
TEST(PlayerKeyForms, EveryStoredKeyIsLookedUpInItsFunction0Form)
{
    const std::vector<FormMacro> macros = test_support::form_macros();
    for (bool beside : {false, true}) {
        Machine m(player(forms_file(macros, beside)));
        stay_resident(m);
        for (const auto& k : stored_keys) {
            m.add_keys({k.stored});
            const uint16_t played = beside ? 0 : test_support::played_for(macros, function_0_form(k.from_10h));
            EXPECT_EQ(read_10h(m), played ? played : k.from_10h) << name(k) << (beside ? ", words beside" : "");
        }
    }
}

// The keypad's slash is left as read: its form 352Fh has an ASCII byte of
// 1Ch or more, which no lookup meets, so a declaration of it (the compiler
// writes none) plays nothing under function 0 either.
TEST(PlayerKeyForms, TheKeypadSlashIsOrdinaryTypingInBothForms)
{
    Machine m(player(test_support::data_file(0, NONE, {{0x352F, X}, {0xE02F, X}})));
    stay_resident(m);
    m.add_keys({0xE02F});
    EXPECT_EQ(read_10h(m), 0xE02F);
    m.add_keys({0xE02F});
    const Registers out = m.interrupt(0x16, machine::caller_registers(0xA1A20000, 0xC3C2C1C0, 0x0ED7));
    EXPECT_EQ(uint16_t(out.eax), 0x352F) << "function 0";
}

// The stretch looks no F0h up, for want of a byte. An F0h word handed on
// as stored comes back as it came, even where a hand-made file declares
// its form; no compiled file can (the unit test player_key_forms_test
// holds the vocabulary to it), and the BIOSes seen give the form itself,
// which plays.
TEST(PlayerKeyForms, AnF0hWordThatReachesTheStretchIsNotLookedUp)
{
    const std::vector<FormMacro> macros = test_support::form_macros();
    Machine m(player(forms_file(macros)));
    WordsAsStored below(m);
    stay_resident(m);
    for (const auto& k : stored_keys) {
        if (keyquill::ascii_of(k.stored) != 0xF0) continue;
        below.give({k.stored, k.from_10h});
        EXPECT_EQ(read_10h(m), k.stored) << name(k);
        EXPECT_EQ(read_10h(m), test_support::played_for(macros, function_0_form(k.from_10h)))
            << name(k) << " as the BIOSes seen give it";
    }
}

// Every word the rule changes (scan code E0h, ASCII E0h or F0h under a scan
// code), key or not, handed to the stretch as it is: what plays is the
// macro on the rule's form, but for an F0h word; a word that starts
// nothing comes back as it came.
TEST(PlayerKeyForms, TheStretchFollowsTheRuleOnEveryWordItChanges)
{
    std::vector<uint16_t> words;
    for (unsigned b = 0; b < 256; ++b) {
        words.push_back(uint16_t(0xE000 | b));
        if (b != 0 && b != 0xE0) words.push_back(uint16_t(b << 8 | 0xE0));
        if (b != 0 && b != 0xE0) words.push_back(uint16_t(b << 8 | 0xF0));
    }
    std::vector<FormMacro> macros;
    for (uint16_t w : words) {
        const uint16_t form = function_0_form(w);
        if (keyquill::is_macro_definable(form) && !test_support::played_for(macros, form))
            macros.push_back({form, uint16_t(0xF800 + macros.size())});
    }
    Machine m(player(forms_file(macros)));
    WordsAsStored below(m);
    stay_resident(m);
    int played = 0;
    for (uint16_t w : words) {
        below.give({w});
        const uint16_t form_plays = test_support::played_for(macros, function_0_form(w));
        const uint16_t want = keyquill::ascii_of(w) == 0xF0 || !form_plays ? w : form_plays;
        played += want != w;
        ASSERT_EQ(read_10h(m), want) << std::hex << w;
    }
    // the grey forms 0100h to F800h (from F9h up the scan codes are the
    // compiler's directives) and the keypad Enter's 1C00h to 1C1Bh
    EXPECT_EQ(played, 248 + 28);
}

// RECORD /E with KEYTEST reading every stored key with 10h, the emulated
// BIOS below, or one that hands the F0h words on as stored: the hook keeps
// each key in the rule's form, and the source says so.
std::string written;
void put(const char* text, uint16_t n) { written.append(text, n); }
void no_note(const keyquill::recorder::MacroNote&) {}

std::string source_of(const std::vector<uint16_t>& recording)
{
    written = keyquill::recorder::break_setting;
    keyquill::recorder::write_macros({recording.data(), uint16_t(recording.size())}, {nullptr, 0}, put, no_note);
    return written;
}

// The rows from `first` on, as many as KEYTEST's tail takes.
void record_stored_keys(size_t first, size_t count, bool f0_as_stored)
{
    std::vector<uint16_t> keys{LEARN, F5}, recorded{F5};
    std::string tail = " F /E KEYTEST.COM 10";  // one read more: it waits there
    for (size_t i = first; i < first + count; ++i) {
        keys.push_back(stored_keys[i].stored);
        recorded.push_back(function_0_form(stored_keys[i].from_10h));
        tail += " 10";
    }
    Machine m({.files = {machine::dos_file("RECORD.COM"), machine::dos_file("KEYTEST.COM")}});
    std::optional<WordsAsStored> below;
    if (f0_as_stored) {
        below.emplace(m);
        below->give(keys);
    } else {
        m.add_keys(keys);
    }
    ASSERT_EQ(m.start("RECORD.COM", tail), 0);
    ASSERT_EQ(m.run().ending, Ending::waiting_for_key);
    const uint16_t hook = m.vector(0x16).segment, buffer = map_symbol("RECORD.COM", "hook_buffer");
    for (size_t i = 0; i < recorded.size(); ++i) {
        const std::string what = i ? name(stored_keys[first + i - 1]) : "the macro key";
        EXPECT_EQ(m.word(hook, uint16_t(buffer + 2 * i)), recorded[i])
            << what << (f0_as_stored ? ", given as stored" : "");
    }
    m.add_keys({LEARN, A});
    const machine::Outcome o = m.run();
    ASSERT_EQ(o.ending, Ending::terminated) << o.console;
    recorded.push_back(0);
    const machine::File* f = o.file("C:\\F.SRC");
    ASSERT_NE(f, nullptr) << o.console;
    EXPECT_EQ(std::string(f->data.begin(), f->data.end()), source_of(recorded));
}

void record_every_stored_key(bool f0_as_stored)
{
    constexpr size_t per_run = 30, rows = std::size(stored_keys);
    for (size_t first = 0; first < rows; first += per_run)
        record_stored_keys(first, std::min(per_run, rows - first), f0_as_stored);
}

TEST(RecorderKeyForms, EveryStoredKeyIsRecordedInItsFunction0Form) { record_every_stored_key(false); }

TEST(RecorderKeyForms, AnF0hWordThatReachesTheHookIsRecordedInItsForm) { record_every_stored_key(true); }

}  // namespace
