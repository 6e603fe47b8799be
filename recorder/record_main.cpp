// RECORD.COM from start to exit: the command tail, the shrink to its own
// image, the hook around the program it runs, and afterwards the source
// written through a complete copy under a temporary name, asking for
// another name for as long as writing fails (and standard input has
// answers). Its INT 23h and 24h handlers are in place from its start, and
// every file it names is named as DOS names it.
#include "compiler/driver_command_tail.hpp"
#include "dos/requests.hpp"
#include "dos/cpu.hpp"
#include "dos/psp.hpp"
#include "recorder/shell_name.hpp"
#include "recorder/defined_keys.hpp"
#include "recorder/dos_name.hpp"
#include "recorder/hook_layout.h"
#include "recorder/hook_state.hpp"
#include "recorder/key_text.hpp"
#include "recorder/record_texts.hpp"
#include "recorder/record_tail.hpp"
#include "recorder/source_writer.hpp"
#include "services.hpp"

extern "C" uint8_t __bss_end[];

namespace keyquill::recorder {

namespace {

constexpr uint8_t file_name_room = compiler::name_room;
constexpr uint8_t longest_typed_name = 127;
const char source_extension[] = ".SRC";
const char temporary_file[] = "RECORD.$$$";

struct ExecuteBlock {
    uint16_t environment;  // 0: a copy of RECORD's
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

// A file control block with no name: the program's FCBs are not parsed.
const uint8_t blank_fcb[16] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// create: the temporary copy could not be created; no_copy_name: every
// name it may take is taken.
enum class Failure : uint8_t { none, create, no_copy_name, read, write, full, critical, replace, rename };
constexpr uint16_t archive_attribute = 0x20;  // DOS's mark of a file changed since its backup

char source_name[file_name_room];
char temporary_name[file_name_room + sizeof temporary_file];  // the source's directory and RECORD.$$$
char program_name[file_name_room];
uint8_t program_tail[128];
ExecuteBlock execute_block;
uint8_t typed[2 + longest_typed_name + 1];  // line input: room, count, characters, CR
uint8_t io[512];
uint16_t io_fill;
uint16_t out_handle;
Failure failure;
DefinedKeys defined;

void print(const char* text) { sys::print_string(text); }

void print_name(const char* name) { dos::print_name(name, sizeof temporary_name); }  // the longest name held

// Decimal with a comma before the last three digits.
void print_number(uint16_t n)
{
    char digits[6];
    uint8_t count = 0;
    do digits[count++] = char('0' + n % 10);
    while (n /= 10);
    while (count) {
        sys::print_char(digits[--count]);
        if (count == 3) sys::print_char(',');
    }
}

void print_key(KeyWord key)
{
    sys::print_char('{');
    for (const char* c = key_name(key); *c; ++c) sys::print_char(*c);
    sys::print_char('}');
}

Recording recording()
{
    return Recording{hook_buffer, uint16_t((hook_buffer_at - dos::offset_of(hook_buffer)) / 2)};
}

// ---- the file, through the output buffer ----

void flush()
{
    if (io_fill && failure == Failure::none) {
        sys::Result r = sys::write(out_handle, io, io_fill);
        if (critical_seen) failure = Failure::critical;
        else if (!r.ok()) failure = Failure::write;
        else if (r.value < io_fill) failure = Failure::full;
    }
    io_fill = 0;
}

void put(const char* text, uint16_t length)
{
    while (length--) {
        if (io_fill == sizeof io) flush();
        io[io_fill++] = uint8_t(*text++);
    }
}

void put_nothing(const char*, uint16_t) {}
void note_nothing(const MacroNote&) {}

// The old source's bytes, then its keys noted; a failure is left in
// `failure`. False when the old source is empty.
bool copy_source(uint16_t handle)
{
    bool any = false;
    for (;; any = true) {
        sys::Result r = sys::read(handle, io, sizeof io);
        if (!r.ok() || critical_seen) {
            failure = critical_seen ? Failure::critical : Failure::read;
            return any;
        }
        if (!r.value) return any;
        for (uint16_t i = 0; i < r.value; ++i) take_source_byte(defined, io[i]);
        io_fill = r.value;
        flush();
        if (failure != Failure::none) return any;
    }
}

// True when a file of that name can be opened: it is someone's.
bool file_exists(const char* name)
{
    sys::Result r = sys::open(name, sys::open_mode::read);
    if (r.ok()) sys::close(r.value);
    return r.ok();
}

// RECORD.$$$ beside the source, or while a file has that name (the source
// itself, or a copy an earlier run left), RECORD.$$0 to RECORD.$$9; false
// when every one is taken.
bool form_temporary_name()
{
    uint8_t n = 0, directory = 0;
    for (; source_name[n]; ++n)
        if (source_name[n] == '\\' || source_name[n] == ':') directory = uint8_t(n + 1);
    for (n = 0; n < directory; ++n) temporary_name[n] = source_name[n];
    for (const char* c = temporary_file; *c; ++c) temporary_name[n++] = *c;
    temporary_name[n] = 0;
    for (char last = '0';; ++last) {
        if (!file_exists(temporary_name)) return true;
        if (last > '9') return false;
        temporary_name[n - 1] = last;
    }
}

// The whole new source under the temporary name, which replaces the old
// source (if any) only once it is complete and closed.
Failure write_source()
{
    critical_seen = 0;
    failure = Failure::none;
    io_fill = 0;
    start_defined_keys(defined);
    if (!form_temporary_name() || critical_seen) return critical_seen ? Failure::critical : Failure::no_copy_name;
    // after a critical error nothing is created: under DOS 2's ignore the
    // open's answer says nothing about the old source
    sys::Result old = sys::open(source_name, sys::open_mode::read);
    if (critical_seen) {
        if (old.ok()) sys::close(old.value);
        return Failure::critical;
    }
    const bool existing = old.ok();
    sys::Result made = sys::create(temporary_name, 0);
    if (!made.ok() || critical_seen) {
        if (existing) sys::close(old.value);
        if (made.ok()) {
            sys::close(made.value);
            sys::remove(temporary_name);
        }
        return critical_seen ? Failure::critical : Failure::create;
    }
    out_handle = made.value;
    // an empty old source is written as a new one, with its {BREAK} setting
    bool copied = existing && copy_source(old.value);
    if (existing) sys::close(old.value);
    if (copied) put(appended_comment, sizeof appended_comment - 1);
    else put(break_setting, sizeof break_setting - 1);
    write_macros(recording(), KeyList{defined.keys, defined.count}, put, note_nothing);
    flush();
    if (sys::close(out_handle) && failure == Failure::none) failure = critical_seen ? Failure::critical : Failure::write;
    if (failure != Failure::none) {
        sys::remove(temporary_name);
        return failure;
    }
    // a replaced source keeps its attributes (read-only ones refuse the
    // removal, so it is never replaced); its date is the recording's
    uint16_t attributes = 0, ax;
    const bool keep_attributes = existing && !dos::get_attributes_fails(source_name, attributes, ax) && !critical_seen;
    if (existing && sys::remove(source_name)) {
        sys::remove(temporary_name);
        return Failure::replace;
    }
    if (dos::rename_fails(temporary_name, source_name, ax)) return Failure::rename;
    if (keep_attributes) dos::set_attributes_fails(source_name, uint16_t(attributes | archive_attribute), ax);
    return Failure::none;
}

// The temporary name with `last` for its last character ('$' for the first
// one form_temporary_name tries, '9' for its last).
void print_temporary_name(char last)
{
    uint8_t n = 0;
    while (temporary_name[n]) ++n;
    temporary_name[n - 1] = last;
    print_name(temporary_name);
}

void report(Failure f)
{
    if (f == Failure::create) {
        print(text_cannot_create_copy);
        print_name(temporary_name);
        print(text_copy_for);
        print_name(source_name);
        return print(text_quote_end);
    }
    if (f == Failure::no_copy_name) {
        print(text_no_copy_name);
        print_name(source_name);
        print(text_copy_names_taken);
        print_temporary_name('$');
        print(text_to);
        print_temporary_name('9');
        return print(text_quote_end);
    }
    // by Failure, from read on
    static const char* const opening[] = {text_cannot_read,    text_cannot_write,  text_cannot_write,
                                          text_cannot_write,   text_cannot_replace, text_cannot_replace};
    static_assert(sizeof opening / sizeof opening[0] == uint8_t(Failure::rename) - uint8_t(Failure::read) + 1);
    print(opening[uint8_t(f) - uint8_t(Failure::read)]);
    print_name(source_name);
    print(f == Failure::full ? text_disk_full : f == Failure::critical ? text_critical : text_quote_end);
}

// True when standard input is a file read to its end (4400h: no device;
// 4406h: nothing ready): its answers have run out.
bool input_ended()
{
    uint16_t information, ax;
    if (dos::device_information_fails(0, information, ax) || (information & 0x80)) return false;
    return !dos::input_status_fails(0, ax) && uint8_t(ax) == 0;
}

// false when the user gives the recording up, or standard input has no
// answer left (taken as Enter, then yes).
bool ask_other_name()
{
    for (;;) {
        print(text_ask_name);
        if (input_ended()) {
            print(text_line_end);
            print(text_ask_give_up);
            print(text_line_end);
            return false;
        }
        typed[0] = longest_typed_name + 1;
        sys::line_input(typed);
        print(text_line_feed);
        const char* text = reinterpret_cast<const char*>(typed + 2);
        uint8_t length = typed[1];
        while (length && *text == ' ') ++text, --length;
        while (length && text[length - 1] == ' ') --length;
        if (length) {
            compiler::form_file_name(source_name, text, length, source_extension);
            to_dos_name(source_name);
            return true;
        }
        print(text_ask_give_up);
        if (input_ended()) {
            print(text_line_end);
            return false;
        }
        char answer = char(sys::read_key());
        sys::print_char(answer);
        print(text_line_end);
        if (answer == 'Y' || answer == 'y') return false;
    }
}

void print_count(uint16_t keys, const char* rest)
{
    if (keys == 1) {
        print(text_key_one);
    } else {
        sys::print_char(':');
        sys::print_char(' ');
        print_number(keys);
        print(text_keys);
    }
    print(rest);
}

void print_note(const MacroNote& n)
{
    if (!key_name(n.key)) return print(text_unnamed_macro);
    if (n.dropped) {
        print_key(n.key);
        return print(text_dropped);
    }
    if (n.replaced) print_key(n.key), print(text_replaced);
    if (n.defined_before) print_key(n.key), print(text_defined_before);
    if (n.other_layout) print_key(n.key), print_count(n.other_layout, text_other_layout);
    if (n.left_out) print_key(n.key), print_count(n.left_out, text_left_out);
}

void close_open_macro()
{
    if (hook_mode == MODE_RECORDING) {
        if (hook_buffer_at == hook_macro_start + 2) {
            hook_buffer_at = hook_macro_start;
        } else {
            *reinterpret_cast<KeyWord*>(uintptr_t(hook_buffer_at)) = 0;
            hook_buffer_at = uint16_t(hook_buffer_at + 2);
        }
    }
}

[[noreturn]] void end(uint8_t code, bool detached, uint16_t paragraphs)
{
    if (detached) dos::keep(code, paragraphs);
    dos::terminate(code);
}

// The program to run and its tail; false when there is none to run.
bool name_program(const RecordTail& t)
{
    uint8_t n = 0;
    if (t.program_length) {
        for (; n < t.program_length; ++n) program_name[n] = t.program[n];
        program_name[n] = 0;
    } else if (!comspec(psp_environment_segment, program_name, file_name_room)) {
        return false;
    }
    to_dos_name(program_name);
    program_tail[0] = t.arguments_length;
    for (n = 0; n < t.arguments_length; ++n) program_tail[1 + n] = uint8_t(t.arguments[n]);
    program_tail[1 + n] = '\r';
    uint16_t cs = sys::code_segment();
    execute_block = ExecuteBlock{0, dos::offset_of(program_tail), cs, dos::offset_of(blank_fcb), cs,
                                 dos::offset_of(blank_fcb), cs};
    return true;
}

void print_room_filled()
{
    print(text_room_filled);
    print_number(HOOK_BUFFER_WORDS);
    print(text_room_filled_rest);
}

}  // namespace

[[noreturn]] void record()
{
    if (sys::dos_major_version() < 2) {
        print(text_invalid_dos_version);
        sys::exit_dos1();
    }
    // from here to the end a break or a disk's question in RECORD's own
    // requests leaves the recording (and the hook's removal) to RECORD
    install_own_handlers();
    const uint8_t* tail = psp_command_tail;
    RecordTail t = read_record_tail(reinterpret_cast<const char*>(tail + 1), tail[0]);
    switch (t.verdict) {
    case TailVerdict::usage: print(text_usage); dos::terminate(0);
    case TailVerdict::bad_switch: print(text_bad_switch); dos::terminate(1);
    case TailVerdict::bad_learn_key: print(text_bad_learn_key); dos::terminate(1);
    case TailVerdict::repeated_learn_key: print(text_repeated_learn_key); dos::terminate(1);
    case TailVerdict::no_source: print(text_no_source); dos::terminate(1);
    case TailVerdict::run: break;
    }
    compiler::form_file_name(source_name, t.source, t.source_length, source_extension);
    to_dos_name(source_name);
    if (!name_program(t)) {
        print(text_no_comspec);
        dos::terminate(1);
    }
    // nothing says "Recording." of a program that is not there (a load
    // that fails later, for memory say, still says it first); its
    // attributes tell that the file is there and is no directory
    uint16_t attributes, ax;
    critical_seen = 0;
    if (dos::get_attributes_fails(program_name, attributes, ax) || (attributes & 0x10) || critical_seen) {
        print(text_cannot_run);
        print_name(program_name);
        print(text_quote_end);
        print(text_nothing);
        dos::terminate(1);
    }
    // the program gets all memory but RECORD's image, stack and buffer
    const uint16_t paragraphs = uint16_t((dos::offset_of(__bss_end) + 15) >> 4);
    if (dos::resize_own_block_fails(paragraphs, ax)) {
        print(text_no_memory);
        dos::terminate(1);
    }
    static_assert(HOOK_MACRO_KEY_WORDS == compiler::key_number_count);
    hook_macro_key_count = list_macro_keys(hook_macro_keys);
    hook_learn_key = t.learn_key;
    hook_extended = t.extended ? 0x10 : 0;
    print(text_learn_key);
    print_key(t.learn_key);
    print(text_learn_rest);

    install_hook();
    uint16_t error = run_child(program_name, &execute_block);
    close_open_macro();
    const bool filled = hook_mode == MODE_FULL;
    hook_mode = MODE_DETACHED;
    const bool detached = !remove_hook();
    if (detached) print(text_detached);
    if (error) {
        print(text_cannot_run);
        print_name(program_name);
        print(text_quote_end);
    }

    start_defined_keys(defined);
    if (!write_macros(recording(), KeyList{nullptr, 0}, put_nothing, note_nothing)) {
        write_macros(recording(), KeyList{nullptr, 0}, put_nothing, print_note);
        print(text_nothing);
        if (filled) print_room_filled();
        end(error ? 1 : 0, detached, paragraphs);
    }
    for (Failure f; (f = write_source()) != Failure::none;) {
        report(f);
        if (f == Failure::rename) {
            print(text_left_in);
            print_name(temporary_name);
            print(text_quote_end);
            end(1, detached, paragraphs);
        }
        if (!ask_other_name()) end(1, detached, paragraphs);
    }
    uint16_t written = write_macros(recording(), KeyList{defined.keys, defined.count}, put_nothing, note_nothing);
    print_number(written);
    print(written == 1 ? text_macro_recorded : text_macros_recorded);
    print_name(source_name);
    print(text_quote_end);
    write_macros(recording(), KeyList{defined.keys, defined.count}, put_nothing, print_note);
    if (filled) print_room_filled();
    end(0, detached, paragraphs);
}

}  // namespace keyquill::recorder

extern "C" __attribute__((externally_visible)) [[noreturn]] void record_main() { keyquill::recorder::record(); }
