// keyquill_compiler_tables LAYOUT.inc TABLES.S
//
// Writes COMPILER.COM's tables and constants for its assembly from the C++
// compiler core, its model, so no second copy can drift: TABLES.S holds the
// character table, the expression key table, the key number table, the
// message catalogue and the driver's texts, LAYOUT.inc the numbers the code
// assembles with. The character table is what the core's own reader makes
// of each byte, asked byte by byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/assembly_tables.hpp"
#include "common/data_file.hpp"
#include "compiler/compilation.hpp"
#include "compiler/driver_command_tail.hpp"
#include "compiler/driver_tables.hpp"
#include "compiler/driver_texts.hpp"
#include "file_identity.hpp"
#include "services.hpp"

namespace {

using namespace keyquill;
using namespace keyquill::compiler;
using namespace keyquill::assembly_tables;

[[noreturn]] void refuse(const char* why)
{
    std::fprintf(stderr, "keyquill_compiler_tables: %s\n", why);
    std::exit(1);
}

// ---- the character table: one byte per character ---------------------------

// Bits 0-5: the character's scan code in a macro body (all below 40h).
constexpr unsigned char_name = 0x40;     // kept by key-name mode
constexpr unsigned char_special = 0x80;  // not stored as it stands in a body:
constexpr unsigned kind_dropped = 0;     //   dropped
constexpr unsigned kind_line_feed = 1;   //   dropped, counts a line
constexpr unsigned kind_tab = 2;         //   eight blanks
constexpr unsigned kind_brace = 3;       //   "{" opens an expression key

// The core's reader, asked what one byte of source gives in a mode.
struct OneByte {
    std::vector<uint16_t> given;  // characters up to the end-of-file mark
    uint16_t line;
};
const uint8_t* one_byte;
bool one_byte_read;
uint16_t read_one(uint8_t* buffer, uint16_t)
{
    if (one_byte_read) return 0;
    one_byte_read = true;
    buffer[0] = *one_byte;
    return 1;
}
uint16_t write_none(const uint8_t*, uint16_t count) { return count; }
void print_none(const char*) {}
void print_char_none(char) {}
const Seams one_byte_seams{read_one, write_none, print_none, print_char_none};

OneByte read_alone(uint8_t byte, ReadMode mode)
{
    static Compilation c;
    c = Compilation{};
    one_byte = &byte;
    one_byte_read = false;
    start_compilation(c, one_byte_seams);
    if (!prime_reader(c)) refuse("the one-byte source cannot be read");
    OneByte out{};
    for (uint16_t ch; (ch = next_character(c, mode)) != end_of_file_mark;) {
        if (ch == read_failed || out.given.size() > tab_width) refuse("the reader gave more than a TAB's blanks");
        out.given.push_back(ch);
    }
    out.line = c.reader.line;
    return out;
}

std::vector<uint8_t> character_table()
{
    std::vector<uint8_t> table(256);
    for (unsigned b = 0; b < 256; ++b) {
        OneByte text = read_alone(uint8_t(b), ReadMode::text);
        OneByte name = read_alone(uint8_t(b), ReadMode::key_name);
        unsigned entry;
        if (text.given.empty()) {
            entry = char_special | (text.line == 2 ? kind_line_feed : kind_dropped);
        } else if (text.given.size() == tab_width) {
            for (uint16_t ch : text.given)
                if (ch != ' ') refuse("a TAB gave something else than blanks");
            entry = char_special | kind_tab;
            if (!name.given.empty()) refuse("a TAB survives key-name mode");
        } else if (text.given.size() == 1 && text.given[0] == b) {
            // The compile loop opens an expression key on "{"; every other
            // character is stored as its key word.
            KeyWord key = character_key_word(uint8_t(b));
            if (ascii_of(key) != b || scan_of(key) >= char_name) refuse("a character's key word does not fit the table");
            entry = b == '{' ? char_special | kind_brace : scan_of(key);
        } else {
            refuse("the reader gave a character of its own");
        }
        // Key-name mode keeps a name character, small letters as capitals.
        uint8_t kept = key_name_character(uint8_t(b));
        if (kept) {
            bool small = b >= 'a' && b <= 'z';
            if (kept != (small ? b - 0x20 : b)) refuse("key-name mode changes a character the assembly keeps");
            entry |= char_name;
        }
        if (name.given.size() != (kept ? 1u : 0u) || (kept && name.given[0] != kept))
            refuse("key-name mode and key_name_character disagree");
        table[b] = uint8_t(entry);
    }
    return table;
}

// ---- the key number table, packed ------------------------------------------

// Every scan byte; the ASCII bytes follow a rule but for two stretches:
// key numbers below letter_keys have their place in the alphabet, those
// from first_plain_key to first_late_key - 1 have 0.
constexpr unsigned letter_keys = 26;
constexpr unsigned first_plain_key = 29;
constexpr unsigned first_late_key = 126;

// The scan bytes from letter_keys on: below it each is the scan code of
// the letter's own key, which the assembly takes from the character table.
std::vector<uint8_t> key_scans()
{
    for (unsigned n = 0; n < letter_keys; ++n)
        if (scan_of(key_number_word(uint8_t(n))) != scan_of(character_key_word(uint8_t('a' + n))))
            refuse("a CTRL letter's scan code is not its letter's");
    std::vector<uint8_t> scans;
    for (unsigned n = letter_keys; n < key_number_count; ++n) scans.push_back(scan_of(key_number_word(uint8_t(n))));
    return scans;
}

std::vector<uint8_t> irregular_ascii()
{
    std::vector<uint8_t> ascii;
    for (unsigned n = 0; n < key_number_count; ++n) {
        uint8_t a = ascii_of(key_number_word(uint8_t(n)));
        if (n < letter_keys) {
            if (a != n + 1) refuse("a CTRL letter's ASCII code is not its place in the alphabet");
        } else if (n >= first_plain_key && n < first_late_key) {
            if (a != 0) refuse("a key number between the stretches has an ASCII code");
        } else {
            ascii.push_back(a);
        }
    }
    return ascii;
}

// ---- the prefixes, with where their groups start ---------------------------

// The expression key table's first group a name can be in: the groups
// ascend, so a walk from there meets every group that the model's walk
// from the table's start would not pass over.
unsigned first_group(unsigned prefix)
{
    size_t at = 0;
    while (expression_key_table[at] != expression_key_table_end) {
        if (expression_key_table[at] >= expression_text_limit) refuse("a stored name runs 16 bytes");
        if (expression_key_table[at + 1] >= prefix) break;
        at += detail::group_header_size + expression_key_table[at + 2];
    }
    return unsigned(at);
}

// Each prefix of name_prefixes, in its order: its length, its characters,
// the prefix byte that stands for it, its first group; then a 0 and the
// first group of the names without a prefix.
std::string prefixes()
{
    std::string out;
    for (unsigned offset = 0; offset < sizeof name_prefixes - 1;) {
        const char* part = name_prefixes + offset;
        const unsigned length = unsigned(std::strlen(part)), prefix = prefix_byte | offset;
        out += bytes(std::vector<uint8_t>{uint8_t(length)}) + bytes(reinterpret_cast<const uint8_t*>(part), length) +
               bytes(std::vector<uint8_t>{uint8_t(prefix)}) + "    .word expression_key_table + " +
               std::to_string(first_group(prefix)) + "\n";
        offset += length + 1;
    }
    return out + "    .byte 0\n    .word expression_key_table + " + std::to_string(first_group(0)) + "\n";
}


// Each entry: its form byte, then the message line(s) and "$"; a closing
// CR LF is left out and stands as form_line_end in the form byte.
constexpr uint8_t form_line_end = 0x80;

std::string catalogue()
{
    std::vector<uint8_t> out;
    for (uint8_t e = 0; e < message_count; ++e) {
        std::string text = dollar(message_text(e));
        uint8_t form = message_form(e);
        if (form & form_line_end) refuse("a report form uses the bit that stands for a closing CR LF");
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
            text.resize(text.size() - 2);
            form |= form_line_end;
        }
        out.push_back(form);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back('$');
    }
    return table("catalogue", bytes(out));
}

std::string layout()
{
    std::string out;
    auto equ = [&](const char* name, unsigned value) { assembly_tables::equ(out, name, value); };
    // the reader and the output store
    equ("BLOCK_SIZE", block_size);
    equ("OUTPUT_BUFFER_SIZE", output_buffer_size);
    equ("OUTPUT_LIMIT", output_limit);
    equ("EXPRESSION_TEXT_LIMIT", expression_text_limit);
    equ("CHAR_NAME", char_name);
    equ("CHAR_SPECIAL", char_special);
    equ("KIND_DROPPED", char_special | kind_dropped);
    equ("KIND_LINE_FEED", char_special | kind_line_feed);
    equ("KIND_TAB", char_special | kind_tab);
    equ("KIND_BRACE", char_special | char_name | kind_brace);
    equ("BLANK_KEY", character_key_word(' '));
    // The byte that counts a line, as the comment skip compares it.
    const std::vector<uint8_t> classes = character_table();
    unsigned line_feeds = 0;
    for (unsigned b = 0; b < 256; ++b)
        if (classes[b] == (char_special | kind_line_feed)) {
            equ("LINE_FEED", b);
            ++line_feeds;
        }
    if (line_feeds != 1) refuse("not exactly one byte counts a line");
    unsigned odd_high = 0;
    for (unsigned b = 128; b < 256; ++b) {
        if (classes[b] == 0) continue;
        equ("HIGH_CHARACTER", b);
        equ("HIGH_CLASS", classes[b]);
        ++odd_high;
    }
    if (odd_high != 1) refuse("the high half of the character table is not zero but for one byte");
    // the vocabulary
    equ("DIRECTIVE_BREAK", directive_break);
    equ("DIRECTIVE_ON", directive_on);
    equ("DIRECTIVE_OFF", directive_off);
    equ("DIRECTIVE_MACROTOGGLE", directive_macrotoggle);
    equ("DIRECTIVE_KEY", directive_key);
    equ("DIRECTIVE_START", directive_start);
    equ("DIRECTIVE_STOP", directive_stop);
    equ("FIRST_DIRECTIVE_SCAN", first_directive_scan);
    equ("LAST_MACRO_ASCII", last_macro_ascii);
    equ("KEY_NUMBER_COUNT", key_number_count);
    equ("EXPRESSION_KEY_TABLE_END", expression_key_table_end);
    equ("PREFIX_BYTE", prefix_byte);
    equ("GROUP_HEADER_SIZE", detail::group_header_size);
    equ("LETTER_KEYS", letter_keys);
    equ("FIRST_PLAIN_KEY", first_plain_key);
    equ("FIRST_LATE_KEY", first_late_key);
    // the compile loop and the data file
    equ("OPTION_BREAK_OFF", data_file::option_break_off);
    equ("NO_TOGGLE", data_file::no_toggle);
    equ("TERMINATOR", data_file::terminator);
    equ("PLACEHOLDER_KEY", placeholder_key);
    equ("SMALLEST_DEFINING_OUTPUT", smallest_defining_output);
    // the diagnostics
    const char* errors[] = {"DISK_FULL", "KEY_NOT_FOUND", "NOT_CLOSED", "NO_START", "NO_STOP", "REDEFINITION",
                            "NOT_DEFINABLE", "READING_SOURCE", "WRITING_DATA", "END_OF_FILE", "TOO_BIG",
                            "COMMAND_LINE", "DISKETTE", "SOURCE_NOT_FOUND", "EMPTY_MACRO", "INTERNAL",
                            "DOS_VERSION", "PATH_NOT_FOUND", "ACCESS_DENIED", "TOO_MANY_FILES", "TOGGLE", "BREAK"};
    static_assert(sizeof errors / sizeof errors[0] == message_count);
    for (unsigned e = 0; e < message_count; ++e) equ((std::string("ERROR_") + errors[e]).c_str(), e);
    if (error_break != message_count - 1 || error_key_not_found != 1 || error_toggle != 20)
        refuse("the error numbers moved: update the names above");
    equ("CHECK_TABLE_NAME", check_table_name);
    equ("CHECK_PRINTED_NAME", check_printed_name);
    equ("FORM_BRACED_TEXT", report_form::braced_text);
    equ("FORM_BRACED_MACRO", report_form::braced_macro);
    equ("FORM_QUOTED_FILE", report_form::quoted_file);
    equ("FORM_LINE", report_form::line);
    equ("FORM_OFFSET", report_form::offset);
    equ("FORM_CANCELLED", report_form::cancelled);
    equ("FORM_LINE_END", form_line_end);
    // the driver
    equ("SOURCE_PROMPT_ROOM", source_prompt_room);
    equ("TAIL_ROOM", tail_room);
    equ("ENTER_KEY", enter_key);
    equ("NAME_ROOM", name_room);
    equ("IDENTITY_ROOM", sys::file_identity_room);
    equ("FIRST_REPORTED_DOS_CODE", first_reported_dos_code);
    equ("REPORTED_DOS_CODES", sizeof file_error_reports);
    equ("FILE_NOT_FOUND", sys::dos_error::file_not_found);
    equ("ACCESS_DENIED", sys::dos_error::access_denied);
    return out;
}

std::string tables()
{
    std::string out = "    .code16\n    .arch i8086\n";
    // The low half only: the high half is the same for every byte but one,
    // so COMPILER.COM keeps it as zeroed memory behind the low half and
    // sets that one entry at its start (HIGH_CHARACTER, HIGH_CLASS).
    std::vector<uint8_t> classes = character_table();
    out += table("character_table", bytes(classes.data(), 128), ".rodata_last.");
    // The packed table as the core has it, and one more end byte: a walk
    // that reads the end as a group header's word finds a group above any.
    std::vector<uint8_t> keys(expression_key_table.begin(), expression_key_table.end());
    keys.push_back(expression_key_table_end);
    out += table("expression_key_table", bytes(keys));
    out += table("prefix_table", prefixes());
    out += table("key_scans", bytes(key_scans()));
    out += table("irregular_ascii", bytes(irregular_ascii()));
    out += catalogue();
    out += table("file_error_reports", bytes(file_error_reports, sizeof file_error_reports));
    out += table("source_extension", bytes(reinterpret_cast<const uint8_t*>(source_extension), sizeof source_extension));
    out += table("data_extension", bytes(reinterpret_cast<const uint8_t*>(data_extension), sizeof data_extension));
    out += dollar_texts({
        {"text_line_break", text_line_break},
        {"text_occurred_on_line", text_occurred_on_line},
        {"text_compile_cancelled", text_compile_cancelled},
        {"text_banner", text_banner},
        {"text_source_prompt", text_source_prompt},
        {"text_data_prompt_start", text_data_prompt_start},
        {"text_data_prompt_end", text_data_prompt_end},
        {"text_overwrite_warning", text_overwrite_warning},
        {"text_compiling", text_compiling},
        {"text_lines_read", text_lines_read},
        {"text_macros_defined", text_macros_defined},
        {"text_errors_occurred", text_errors_occurred},
        {"text_prompt_echo", text_prompt_echo},
        {"text_data_prompt_echo", text_data_prompt_echo},
    });
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string made = "// Made by keyquill_compiler_tables from the compiler core's tables\n"
                             "// (compiler/): change those, not this.\n";
    return write_table_files(argc, argv, "keyquill_compiler_tables", made, layout(), tables());
}
