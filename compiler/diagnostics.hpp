// The compiler's report blocks, error counter and failure flag, and the
// printers for numbers and names. Finding an error and reporting it are two
// steps: the finder calls set_error and fails; its caller reports the error
// or takes the count back.
#pragma once
#include <cstdint>
#include <type_traits>

namespace keyquill::compiler {

struct Compilation;

// Error numbers select a report block of the catalogue.
enum ErrorNumber : uint8_t {
    error_disk_full = 0,
    error_key_not_found = 1,
    error_not_closed = 2,
    error_no_start = 3,
    error_no_stop = 4,
    error_redefinition = 5,
    error_not_definable = 6,
    error_reading_source = 7,
    error_writing_data = 8,
    error_end_of_file = 9,
    error_too_big = 10,
    error_command_line = 11,
    error_diskette = 12,
    error_source_not_found = 13,
    error_empty_macro = 14,
    error_internal = 15,
    error_dos_version = 16,
    error_path_not_found = 17,
    error_access_denied = 18,
    error_too_many_files = 19,
    error_toggle = 20,
    error_break = 21,
};
inline constexpr uint8_t message_count = 22;

// Internal check numbers, shown after "This occurred at offset: ".
inline constexpr uint8_t check_table_name = 1;    // a table name without its terminator
inline constexpr uint8_t check_printed_name = 2;  // a name without its terminator

// Names are printed only when their terminator is among these first bytes:
// DOS's 128, or on the host a whole path with an extension added.
using PrintedNameLength = std::conditional_t<__STDC_HOSTED__, uint16_t, uint8_t>;
inline constexpr PrintedNameLength longest_printed_name = __STDC_HOSTED__ ? 4096 + 4 + 1 : 128;

struct Diagnostics {
    uint8_t error;           // the error number in effect
    uint8_t internal_check;  // the argument of error_internal
    bool failed;             // set by every report, never cleared
    uint16_t error_count;    // wraps
};

// What a report block shows after its message line(s).
namespace report_form {
inline constexpr uint8_t braced_text = 0x01;       // the expression text in braces
inline constexpr uint8_t braced_macro = 0x02;      // the macro key name in braces
inline constexpr uint8_t quoted_file = 0x04;       // the file name in double quotes
inline constexpr uint8_t line = 0x08;              // "This occurred on line: " and the line
inline constexpr uint8_t offset = 0x10;            // the internal check number
inline constexpr uint8_t cancelled = 0x40;         // "Compile cancelled."
}  // namespace report_form

void set_error(Compilation& c, uint8_t error);
void set_internal_error(Compilation& c, uint8_t check);

// Prints the block of the error in effect and sets the failure flag.
// file_name is shown by the file errors (13, 17, 18, 19) only.
void report(Compilation& c, char* file_name = nullptr);

void print_text(Compilation& c, const char* text);  // "$"-terminated
void print_decimal(Compilation& c, uint16_t value);
// False, with error_internal set and nothing printed, when the name's
// terminator is not among its first longest_printed_name bytes. A "$" ends the printed name.
bool print_name(Compilation& c, char* name);

// The catalogue, for the report and for listings: the "$"-terminated
// message line(s) of an error number, and the form of its block.
const char* message_text(uint8_t error);
uint8_t message_form(uint8_t error);

extern const char text_line_break[];       // CR LF
extern const char text_occurred_on_line[];
extern const char text_compile_cancelled[];

}  // namespace keyquill::compiler
