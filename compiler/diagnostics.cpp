/*
 * Turns an error number into the message block on the console. The compile stages first record an
 * error, which sets the number and raises the count, and then call the report, which looks up the
 * catalogue entry and lets its form byte choose the lines that follow the message. Reporting does
 * not stop the compile; the caller decides that by the state it returns.
 */
#include "compiler/compilation.hpp"

namespace keyquill::compiler {

namespace {

// Each entry: a form byte, the message line(s), "$". The form byte is
// skipped before the search for "$", so its value is free.
#define FORM_TEXT_LINE "\x09"
#define FORM_MACRO "\x02"
#define FORM_MACRO_LINE "\x0A"
#define FORM_MACRO_CANCEL "\x42"
#define FORM_FILE "\x44"
#define FORM_FATAL "\x40"
#define FORM_LINE_CANCEL "\x48"
#define FORM_INTERNAL "\x50"
// An entry's place is its error number, counted from 0, so the order here must match the error
// constants. A "$" inside a message would end it early and shift every later number.
const char catalogue[] =
    FORM_FATAL "Disk is full. $"
    FORM_TEXT_LINE "Expression key not found:\r\n$"
    FORM_TEXT_LINE "Expression not closed:\r\n$"
    FORM_MACRO "No {START} found for macro:\r\n$"
    FORM_MACRO_LINE "No {STOP} found for macro:\r\n$"
    FORM_MACRO_LINE "Macro Redefinition:\r\n$"
    FORM_TEXT_LINE "Macro cannot be defined with:\r\n$"
    FORM_FATAL "Error reading source file.\r\n$"
    FORM_FATAL "Error writing data file.\r\n$"
    FORM_FATAL "End of file encounter unexpected.\r\n$"
    FORM_LINE_CANCEL "Data file now too big.\r\n$"
    FORM_FATAL "Command line too big.\r\n$"
    FORM_FATAL "Error accessing diskette.\r\n$"
    FORM_FILE "Source file not found:\r\n$"
    FORM_MACRO_CANCEL "Empty macro defined:\r\n$"
    FORM_INTERNAL "Internal program error.\r\nContact programmer.\r\n\nThis occurred at offset: $"
    FORM_FATAL "Invaild DOS Version.\r\n$"
    FORM_FILE "Path not found:\r\n$"
    FORM_FILE "Access denied for opening file:\r\n$"
    FORM_FILE "Too many files opened under DOS.\r\nError occurred attempting to open:\r\n$"
    FORM_TEXT_LINE "{MACROTOGGLE} cannot be set to:\r\n$"
    FORM_FATAL "{BREAK} not defined or invalidly set.\r\n$";

// Finds an entry by skipping one "$" for each lower number: error 2 passes two entries and lands
// on the form byte of "Expression not closed". Nothing stops the search at the catalogue's end, so
// the number must be that of an entry.
const char* catalogue_entry(uint8_t error)
{
    const char* entry = catalogue;
    for (; error; --error) {
        ++entry;
        while (*entry++ != '$') {
        }
    }
    return entry;
}

// A name between two marks, then CR LF. A name that cannot be printed gets
// its internal-error block on the next line; the caller's block goes on.
void print_wrapped(Compilation& c, char open, char* name, char close)
{
    c.io->print_char(open);
    bool printed = print_name(c, name);
    c.io->print_char(close);
    print_text(c, text_line_break);
    if (!printed) report(c);
}

}  // namespace

const char text_line_break[] = "\r\n$";
const char text_occurred_on_line[] = "This occurred on line: $";
const char text_compile_cancelled[] = "Compile cancelled.\r\n$";

const char* message_text(uint8_t error)
{
    return catalogue_entry(error) + 1;
}

uint8_t message_form(uint8_t error)
{
    return uint8_t(*catalogue_entry(error));
}

// Records without printing, so a caller can still drop the error: the compile loop takes the count
// back for unknown keys in skipped text.
void set_error(Compilation& c, uint8_t error)
{
    c.diagnostics.error = error;
    ++c.diagnostics.error_count;
}

// The check number is kept apart from the error number; the report prints it as the offset.
void set_internal_error(Compilation& c, uint8_t check)
{
    c.diagnostics.internal_check = check;
    set_error(c, error_internal);
}

void print_text(Compilation& c, const char* text)
{
    c.io->print_string(text);
}

void report(Compilation& c, char* file_name)
{
    // A nested report overwrites the error number: keep the form here.
    const char* entry = catalogue_entry(c.diagnostics.error);
    uint8_t form = uint8_t(*entry);
    c.diagnostics.failed = true;
    print_text(c, entry + 1);
    if (form & report_form::braced_text) print_wrapped(c, '{', c.scanner.expression_text, '}');
    if (form & report_form::braced_macro) print_wrapped(c, '{', c.loop.macro_key_name, '}');
    if (form & report_form::quoted_file) print_wrapped(c, '"', file_name, '"');
    if (form & report_form::line) {
        print_text(c, text_occurred_on_line);
        // This is the line the reader has reached, which for a macro without {STOP} is where the
        // next directive stood, not where the macro began.
        print_decimal(c, c.reader.line);
        print_text(c, text_line_break);
    }
    if (form & report_form::offset) {
        print_decimal(c, c.diagnostics.internal_check);
        print_text(c, text_line_break);
        print_text(c, text_line_break);
    }
    if (form & report_form::cancelled) print_text(c, text_compile_cancelled);
    print_text(c, text_line_break);
}

void print_decimal(Compilation& c, uint16_t value)
{
    // Room for the longest value with its comma and "$"; the digits are filled in from the end
    // backwards.
    char text[sizeof "65,535$"];
    char* at = text + sizeof text - 1;
    *at = '$';
    uint8_t digits = 0;
    do {
        // After three digits comes the comma: 1234 is written 4, 3, 2, comma, 1 and prints as
        // "1,234". One comma is enough for 16 bits.
        if (digits++ == 3) *--at = ',';
        *--at = char('0' + value % 10);
        value /= 10;
    } while (value);
    print_text(c, at);
}

// The name must be writable, as its terminator is replaced during the call and then put back. If
// no terminator turns up within the limit, nothing is printed and an internal error is set, which
// the caller must report.
bool print_name(Compilation& c, char* name)
{
    for (PrintedNameLength i = 0; i < longest_printed_name; ++i) {
        if (!name[i]) {
            // The print-text service stops at "$": lend it the terminator's place.
            name[i] = '$';
            print_text(c, name);
            name[i] = 0;
            return true;
        }
    }
    set_internal_error(c, check_printed_name);
    return false;
}

}  // namespace keyquill::compiler
