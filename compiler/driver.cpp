// COMPILER.COM from start to exit: banner, version gate, the two names from
// the command tail or the prompts, opening, the compile, and the finish that
// completes or deletes the data file. The same code is the host program.
#include "compiler/compilation.hpp"
#include "compiler/driver_command_tail.hpp"
#include "compiler/driver_host.hpp"
#include "compiler/driver_tables.hpp"
#include "compiler/driver_texts.hpp"
#include "file_identity.hpp"
#include "services.hpp"

namespace keyquill::compiler {

namespace {

Compilation compilation;
uint16_t source_handle;
uint16_t data_handle;
char source_name[driver_name_room];
char data_name[driver_name_room];
char tail[128];      // the command tail being read, without its length byte
char next_tail[128];  // the one the data-file prompt forms
uint8_t typed[2 + 128];  // line input: room, count, characters, CR
char source_identity[sys::file_identity_room];
char data_identity[sys::file_identity_room];

uint16_t read_source(uint8_t* buffer, uint16_t count)
{
    sys::Result r = sys::read(source_handle, buffer, count);
    return r.ok() ? r.value : transfer_failed;
}

uint16_t write_data(const uint8_t* buffer, uint16_t count)
{
    sys::Result r = sys::write(data_handle, buffer, count);
    if constexpr (hosted_driver)
        if (r.ok() && r.value < count) tell_short_write(data_name);
    return r.ok() ? r.value : transfer_failed;
}

const Seams platform_seams{read_source, write_data, sys::print_string, sys::print_char};

void print(const char* text)
{
    sys::print_string(text);
}

[[noreturn]] void fail_run()
{
    print_decimal(compilation, compilation.diagnostics.error_count);
    print(text_errors_occurred);
    sys::exit(1);
}

[[noreturn]] void fatal(uint8_t error)
{
    set_error(compilation, error);
    report(compilation);
    fail_run();
}

// The file-error table: DOS codes 2 to 5 have their own reports.
void report_file_error(uint16_t code, char* name)
{
    uint16_t index = uint16_t(code - first_reported_dos_code);
    set_error(compilation, index < sizeof file_error_reports ? file_error_reports[index] : uint8_t(error_diskette));
    if constexpr (hosted_driver) {
        report(compilation, name_in_report(name));
        tell_system_reason(name);
    } else {
        report(compilation, name);
    }
}

[[noreturn]] void file_failure(uint16_t code, char* name)
{
    report_file_error(code, name);
    fail_run();
}

uint8_t read_line(uint8_t room)
{
    typed[0] = uint8_t(room + 1);
    sys::line_input(typed);
    return typed[1];
}

// Names from the command tail, asking for what it lacks.
void obtain_names()
{
    if constexpr (hosted_driver)
        if (take_host_names(source_name, data_name)) return;
    const uint8_t* dos_tail = sys::command_tail();
    uint8_t length = dos_tail[0];
    __builtin_memcpy(tail, dos_tail + 1, length);
    NameTexts texts;
    TailReading reading = read_command_tail(tail, length, texts);
    if constexpr (hosted_driver) show_prompts_on_terminal(reading != TailReading::names);
    while (reading != TailReading::names) {
        if (reading == TailReading::source_prompt) {
            uint8_t n;
            do {
                print(text_source_prompt);
                n = read_line(source_prompt_room);
            } while (!n);
            print(text_prompt_echo);
            texts.source = reinterpret_cast<char*>(typed + 2);
            texts.source_length = n;
        }
        uint8_t n = texts.source_length;
        if (n >= tail_room) {
            if constexpr (hosted_driver) show_prompts_on_terminal(false);
            fatal(error_command_line);
        }
        // The new tail: a separator, the source text, a blank, the line.
        next_tail[0] = ' ';
        __builtin_memmove(next_tail + 1, texts.source, n);
        next_tail[n + 1] = ' ';
        char* line = next_tail + n + 2;
        uint8_t shown = default_data_name_length(texts.source, n);
        if (shown > tail_room + 1 - n) shown = uint8_t(tail_room + 1 - n);
        __builtin_memcpy(line, texts.source, shown);  // the default, until a line is typed
        print(text_data_prompt_start);
        for (uint8_t i = 0; i < shown; ++i) sys::print_char(line[i]);
        print(text_data_prompt_end);
        uint8_t m = read_line(uint8_t(tail_room - n));
        print(text_data_prompt_echo);
        if (m) __builtin_memcpy(line, typed + 2, m);
        else m = shown;
        length = uint8_t(n + 2 + m);
        __builtin_memcpy(tail, next_tail, length);
        reading = read_command_tail(tail, length, texts);
    }
    if constexpr (hosted_driver) show_prompts_on_terminal(false);
    form_file_name(source_name, texts.source, texts.source_length, source_extension);
    form_file_name(data_name, texts.data, texts.data_length, data_extension);
    if constexpr (hosted_driver) {
        take_device_as_given(source_name, texts.source_length);
        take_device_as_given(data_name, texts.data_length);
    }
}

void delete_data_file()
{
    if (uint16_t error = sys::remove(data_name)) report_file_error(error, data_name);
}

[[noreturn]] void finish()
{
    Compilation& c = compilation;
    sys::Stamp stamp;
    bool stopped = true;
    if (uint16_t error = sys::get_stamp(source_handle, stamp)) {
        report_file_error(error, source_name);
    } else if (uint16_t error = sys::close(source_handle)) {
        report_file_error(error, source_name);
    } else {
        stopped = !write_last_block(c);
    }
    if (stopped) {
        sys::close(data_handle);
        delete_data_file();
        fail_run();
    }
    sys::set_stamp(data_handle, stamp);
    sys::close(data_handle);
    // The host writes under another name: the verdict is known, so a sound
    // file takes its place before anything more is printed.
    if constexpr (hosted_driver)
        if (!c.diagnostics.failed)
            if (uint16_t error = keep_data_file(data_name)) report_file_error(error, data_name);
    print_decimal(c, c.reader.line);
    print(text_lines_read);
    if (c.diagnostics.failed) {
        delete_data_file();
        fail_run();
    }
    print_decimal(c, c.macro_keys.macros);
    print(text_macros_defined);
    sys::exit(0);
}

}  // namespace

}  // namespace keyquill::compiler

extern "C" __attribute__((externally_visible)) void program_main()
{
    using namespace keyquill::compiler;
    Compilation& c = compilation;
    if constexpr (hosted_driver) {
        answer_host_options();
        hold_console_output();
    }
    start_compilation(c, platform_seams);
    print(text_banner);
    if (sys::dos_major_version() < 2) {
        // DOS 1.x has no exit with a return code: end the old way.
        set_error(c, error_dos_version);
        report(c);
        print_decimal(c, c.diagnostics.error_count);
        print(text_errors_occurred);
        sys::exit_dos1();
    }
    obtain_names();
    if constexpr (hosted_driver) settle_console(source_name, data_name);
    // Creating a data file that is the source file would empty the source
    // first, whichever way the two names spell it: compare what the system
    // says each name stands for, or the spellings when it cannot tell.
    const char* source_is = source_name;
    const char* data_is = data_name;
    if (sys::file_identity(source_name, source_identity) && sys::file_identity(data_name, data_identity)) {
        source_is = source_identity;
        data_is = data_identity;
    }
    if (same_file_name(source_is, data_is)) {
        if constexpr (hosted_driver) {
            // DOS's report, and on standard error what it means here.
            report_file_error(sys::dos_error::access_denied, data_name);
            tell_same_file(data_name, source_name);
            fail_run();
        }
        file_failure(sys::dos_error::access_denied, data_name);
    }

    sys::Result source = sys::open(source_name, sys::open_mode::read);
    if (!source.ok()) file_failure(source.error, source_name);
    source_handle = source.value;
    // A device or pipe named as the data file is written, never replaced: no
    // existence test (opening a pipe would wait for a writer), no warning.
    bool replaceable = true;
    if constexpr (hosted_driver) replaceable = !names_special_file(data_name);
    sys::Result existing = replaceable ? sys::open(data_name, sys::open_mode::read)
                                       : sys::Result{0, sys::dos_error::file_not_found};
    if (existing.ok()) {
        if (uint16_t error = sys::close(existing.value)) file_failure(error, data_name);
        bool ask = true;
        if constexpr (hosted_driver) ask = warn_before_replacing();
        else print(text_overwrite_warning);
        if (ask)
            for (uint8_t key; (key = sys::read_key()) != enter_key;)
                if (!key) sys::read_key();  // an extended key's scan code is no key of its own
    } else if (existing.error != sys::dos_error::file_not_found) {
        file_failure(existing.error, data_name);
    }
    // The line counter is 1 from start_compilation: nothing has been read.
    sys::Result data = sys::create(data_name, 0);
    if (!data.ok()) file_failure(data.error, data_name);
    data_handle = data.value;
    if (prime_reader(c)) {
        print(text_compiling);
        compile(c);
    } else {
        report(c);
    }
    finish();
}
