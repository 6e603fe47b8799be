// keyquill_recorder_tables LAYOUT.inc TABLES.S
//
// Writes RECORD.COM's tables and constants for its assembly from the C++
// recorder and compiler core, its model, so no second copy can drift:
// TABLES.S holds the key names with their key words, the US keyboard's scan
// codes of the characters, the console texts and the pieces of source text;
// LAYOUT.inc the numbers the code assembles with. Before writing, the rules
// the assembly applies to these tables are checked against the model for
// every key word: the name it gives, the form a body key takes, the keys
// that can name a macro.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "common/assembly_tables.hpp"
#include "compiler/key_names.hpp"
#include "recorder/defined_keys.hpp"
#include "recorder/hook_layout.h"
#include "recorder/key_text.hpp"
#include "recorder/record_files.hpp"
#include "recorder/record_tail.hpp"
#include "recorder/record_texts.hpp"
#include "recorder/shell_name.hpp"
#include "recorder/source_writer.hpp"

namespace {

using namespace keyquill;
using namespace keyquill::recorder;
using namespace keyquill::assembly_tables;

[[noreturn]] void refuse(const char* why)
{
    std::fprintf(stderr, "keyquill_recorder_tables: %s\n", why);
    std::exit(1);
}

// ---- the key names -----------------------------------------------------------

// Every name a source can give a key (no directive's), the one that stands
// for its key first, in key number order, then the other aliases.
// The assembly's key_name takes the entry with the key word among the
// named ones, named_key_word the entry with the name among all.
struct Entry {
    std::string name;
    KeyWord key;
};

std::vector<Entry> entries(size_t& named)
{
    std::vector<Entry> out;
    for (uint8_t n = 0; n < compiler::key_number_count; ++n) {
        const KeyWord key = compiler::key_number_word(n);
        if (compiler::KeyName name = compiler::key_name(key)) out.push_back({std::string(name.text, name.length), key});
    }
    named = out.size();
    for (const auto& k : compiler::detail::expression_keys) {
        const KeyWord key = compiler::key_number_word(k.key_number);
        if (is_directive(key)) continue;
        bool listed = false;
        for (const Entry& e : out) listed |= e.name == k.name;
        if (!listed) out.push_back({k.name, key});
    }
    for (const Entry& e : out)
        if (e.key == 0) refuse("a name yields the 0 word that ends a macro in the buffer");
    return out;
}

// A stored name: a leading CTRL, ALT, SHIFT or NUMERIC as one byte (the
// compiler's prefix byte, its offset in name_prefixes), then the rest, its
// last character marked by bit 7: no other length is stored.
constexpr uint8_t last_character_mark = 0x80;
// Bytes from here on are marked last characters; below it prefix bytes.
constexpr uint8_t first_marked_byte = 0xA0;

std::vector<uint8_t> stored(const std::string& name)
{
    const compiler::detail::StoredName s = compiler::detail::stored_name(name.c_str());
    std::vector<uint8_t> out;
    if (s.prefix) out.push_back(s.prefix);
    if (s.prefix >= first_marked_byte) refuse("a prefix byte reads as a marked last character");
    if (s.skipped == name.size()) refuse("a name is its prefix alone");
    for (size_t i = s.skipped; i < name.size(); ++i) {
        const uint8_t c = uint8_t(name[i]);
        if (c >= last_character_mark || (c | last_character_mark) < first_marked_byte)
            refuse("a name character cannot be marked as the last");
        out.push_back(i + 1 == name.size() ? uint8_t(c | last_character_mark) : c);
    }
    return out;
}

std::string expanded(const std::vector<uint8_t>& stored_name)
{
    std::string out;
    for (uint8_t b : stored_name) {
        if (b >= first_marked_byte) out += char(b & ~last_character_mark);
        else if (b >= compiler::prefix_byte) out += compiler::name_prefixes + (b - compiler::prefix_byte);
        else out += char(b);
    }
    return out;
}

// ---- the characters ------------------------------------------------------------

constexpr unsigned first_keyboard = 0x20, last_keyboard = 0x7E;
// The small letters and { | } lie on the keys of the capitals and [ \ ],
// and ~ on the key of `: the table stops at `, and the characters after it
// take the scan codes of those 20h below, ~ that of `.
constexpr unsigned last_in_table = 0x60, folded_away = 0x20, tilde = 0x7E;

unsigned table_place(unsigned c) { return c == tilde ? last_in_table : c > last_in_table ? c - folded_away : c; }

std::vector<uint8_t> keyboard_scans()
{
    std::vector<uint8_t> scans;
    for (unsigned c = first_keyboard; c <= last_in_table; ++c) scans.push_back(scan_of(compiler::character_key_word(uint8_t(c))));
    for (unsigned c = 0; c < 256; ++c) {
        const uint8_t scan = scan_of(compiler::character_key_word(uint8_t(c)));
        if (c < first_keyboard || c > last_keyboard) {
            if (scan != 0) refuse("a character outside the keyboard's stretch has a scan code");
        } else if (scans[table_place(c) - first_keyboard] != scan) {
            refuse("a character beyond ` is not on the key of the one its table place names");
        }
    }
    return scans;
}

// ---- the checks: the assembly's rules on these tables against the model --------

void check(const std::vector<Entry>& all, size_t named, const std::vector<uint8_t>& scans)
{
    auto name_of = [&](KeyWord key) -> const Entry* {
        for (size_t i = 0; i < named; ++i)
            if (all[i].key == key) return &all[i];
        return nullptr;
    };
    std::vector<KeyWord> macro_keys(compiler::key_number_count);
    macro_keys.resize(list_macro_keys(macro_keys.data()));
    for (uint32_t k = 0; k <= 0xFFFF; ++k) {
        const KeyWord key = KeyWord(k);
        const Entry* e = name_of(key);
        const char* model = key_name(key);
        if ((e == nullptr) != (model == nullptr) || (e && e->name != model)) refuse("a key word's name differs from the model's");
        const uint8_t c = ascii_of(key);
        const bool body = compiler::body_character(c);
        const bool as_character =
            body && (c >= first_keyboard && c <= last_keyboard ? scans[table_place(c) - first_keyboard] : 0) == scan_of(key);
        const BodyForm form = as_character ? BodyForm::character
                              : e          ? BodyForm::name
                              : body || c == '{' ? BodyForm::other_layout
                                                 : BodyForm::left_out;
        if (form != body_form(key)) refuse("a key word's body form differs from the model's");
        // the hook's rule: a named key whose ASCII byte a macro key may have
        bool names_macro = e && c <= last_macro_ascii;
        bool listed = false;
        for (KeyWord m : macro_keys) listed |= m == key;
        if (names_macro != listed) refuse("the keys that can name a macro differ from the model's");
    }
    for (const auto& k : compiler::detail::expression_keys) {
        const std::string name = k.name;
        KeyWord found = 0;
        for (const Entry& e : all)
            if (e.name == name) found = e.key;
        if (found != named_key_word(name.c_str(), uint8_t(name.size()))) refuse("a name's key word differs from the model's");
    }
}

// ---- writing ----------------------------------------------------------------

// Every 16th entry's place in key_names: a name is found from the one
// before it, not from the table's start.
constexpr unsigned mark_shift = 4;

std::string key_tables(const std::vector<Entry>& all, size_t named)
{
    // the defined keys are held as the numbers of their named entries
    if (named > 0xFF) refuse("the named entries outgrow a byte's count");
    std::vector<uint8_t> words, names;
    std::string marks;
    for (const Entry& e : all) {
        if ((&e - all.data()) % (1u << mark_shift) == 0) marks += "    .word key_names + " + std::to_string(names.size()) + "\n";
        words.push_back(uint8_t(e.key));
        words.push_back(uint8_t(e.key >> 8));
        const std::vector<uint8_t> s = stored(e.name);
        if (expanded(s) != e.name || e.name.size() > compiler::longest_key_name) refuse("a name does not store");
        names.insert(names.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> prefixes(compiler::name_prefixes, compiler::name_prefixes + sizeof compiler::name_prefixes);
    return table("key_words", bytes(words)) + table("key_names", bytes(names)) + table("key_name_marks", marks) +
           table("name_prefixes", bytes(prefixes));
}

// Source text the writer puts, "$"-terminated like the console's texts.
const char* with_dollar(const char* text)
{
    static std::deque<std::string> kept;  // stays where it is as it grows
    if (std::strchr(text, '$')) refuse("a piece of source text holds a \"$\"");
    kept.push_back(std::string(text) + "$");
    return kept.back().c_str();
}

std::string zero_terminated(const char* name, const char* text, const char* section)
{
    return table(name, bytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1), section);
}

std::string tables()
{
    size_t named = 0;
    const std::vector<Entry> all = entries(named);
    const std::vector<uint8_t> scans = keyboard_scans();
    check(all, named, scans);
    std::string out = "    .code16\n    .arch i8086\n";
    out += key_tables(all, named);
    out += table("keyboard_scans", bytes(scans));
    out += zero_terminated("source_extension", source_extension, ".rodata.");
    out += zero_terminated("temporary_file", temporary_file, ".rodata.");
    // what is needed once the program has ended
    out += dollar_texts({
        {"text_cannot_run", text_cannot_run},
        {"text_quote_end", text_quote_end},
        {"text_nothing", text_nothing},
        {"text_cannot_create_copy", text_cannot_create_copy},
        {"text_copy_for", text_copy_for},
        {"text_no_copy_name", text_no_copy_name},
        {"text_copy_names_taken", text_copy_names_taken},
        {"text_to", text_to},
        {"text_cannot_read", text_cannot_read},
        {"text_cannot_write", text_cannot_write},
        {"text_disk_full", text_disk_full},
        {"text_critical", text_critical},
        {"text_cannot_replace", text_cannot_replace},
        {"text_left_in", text_left_in},
        {"text_ask_name", text_ask_name},
        {"text_ask_give_up", text_ask_give_up},
        {"text_line_end", text_line_end},
        {"text_line_feed", text_line_feed},
        {"text_macro_recorded", text_macro_recorded},
        {"text_macros_recorded", text_macros_recorded},
        {"text_replaced", text_replaced},
        {"text_defined_before", text_defined_before},
        {"text_other_layout", text_other_layout},
        {"text_left_out", text_left_out},
        {"text_key_one", text_key_one},
        {"text_keys", text_keys},
        {"text_dropped", text_dropped},
        {"text_unnamed_macro", text_unnamed_macro},
        {"text_detached", text_detached},
        {"text_room_filled", text_room_filled},
        {"text_room_filled_rest", text_room_filled_rest},
    });
    out += dollar_texts({
        {"piece_break_setting", with_dollar(break_setting)},
        {"piece_appended_comment", with_dollar(appended_comment)},
        {"piece_macro_head", with_dollar(macro_head)},
        {"piece_macro_comment", with_dollar(macro_comment)},
        {"piece_macro_end", with_dollar(macro_end)},
        {"piece_line_end", with_dollar(line_end)},
        {"name_key_directive", with_dollar(key_directive)},
        {"name_toggle_directive", with_dollar(toggle_directive)},
    });
    // what only the start-up needs: the key buffer overlays it
    out += dollar_texts({
        {"text_usage", text_usage},
        {"text_bad_switch", text_bad_switch},
        {"text_bad_learn_key", text_bad_learn_key},
        {"text_repeated_learn_key", text_repeated_learn_key},
        {"text_invalid_dos_version", text_invalid_dos_version},
        {"text_no_source", text_no_source},
        {"text_no_memory", text_no_memory},
        {"text_no_comspec", text_no_comspec},
        {"text_learn_key", text_learn_key},
        {"text_learn_rest", text_learn_rest},
    }, ".early.rodata.");
    out += zero_terminated("comspec_entry", comspec_entry, ".early.rodata.");
    return out;
}

std::string layout()
{
    std::string out;
    auto equ = [&](const char* name, unsigned value) { assembly_tables::equ(out, name, value); };
    size_t named = 0;
    const std::vector<Entry> all = entries(named);
    equ("NAMED_KEY_COUNT", unsigned(named));
    equ("KEY_NAME_COUNT", unsigned(all.size()));
    equ("PREFIX_BYTE", compiler::prefix_byte);
    equ("FIRST_MARKED_BYTE", first_marked_byte);
    equ("LAST_CHARACTER_MARK", last_character_mark);
    equ("KEY_NAME_MARK_SHIFT", mark_shift);
    equ("LONGEST_KEY_NAME", compiler::longest_key_name);
    equ("LAST_MACRO_ASCII", last_macro_ascii);
    equ("FIRST_BODY_CHARACTER", compiler::first_body_character);
    equ("LAST_BODY_CHARACTER", compiler::last_body_character);
    equ("DEL_CHARACTER", compiler::del_character);
    equ("FIRST_KEYBOARD_CHARACTER", first_keyboard);
    equ("LAST_KEYBOARD_CHARACTER", last_keyboard);
    equ("LAST_IN_SCAN_TABLE", last_in_table);
    equ("FOLDED_AWAY", folded_away);
    equ("TILDE", tilde);
    equ("BODY_LINE_WIDTH", body_line_width);
    equ("ENTER_KEY", enter_key);
    equ("DEFINED_KEYS_ROOM", defined_keys_room);
    equ("DEFINED_NAME_ROOM", name_room);
    equ("DEFAULT_LEARN_KEY", default_learn_key);
    equ("FILE_NAME_ROOM", file_name_room);
    equ("TEMPORARY_NAME_ROOM", temporary_name_room);
    equ("TEMPORARY_FILE_LENGTH", unsigned(sizeof temporary_file - 1));
    equ("FIRST_NUMBERED_COPY", uint8_t(first_numbered_copy));
    equ("LAST_NUMBERED_COPY", uint8_t(last_numbered_copy));
    equ("IO_BLOCK", io_block);
    equ("DIRECTORY_ATTRIBUTE", directory_attribute);
    equ("ARCHIVE_ATTRIBUTE", archive_attribute);
    equ("LONGEST_TYPED_NAME", longest_typed_name);
    equ("ENVIRONMENT_LIMIT", environment_limit);
    equ("COMSPEC_ENTRY_LENGTH", unsigned(sizeof comspec_entry - 1));
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string made = "// Made by keyquill_recorder_tables from the recorder's C++ model and the\n"
                             "// compiler core's tables (recorder/, compiler/): change those, not this.\n";
    return write_table_files(argc, argv, "keyquill_recorder_tables", made, layout(), tables());
}
