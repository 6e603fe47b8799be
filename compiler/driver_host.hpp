// What the host builds of the driver add to the DOS program: names taken
// whole from the arguments (paths longer than a command tail holds), --help
// and --version, a run that replaces a data file without waiting for a key
// nobody can press, the warning on the terminal that answers it, a data
// file that takes its target's place only when complete, and the system's
// own reason beside a file report. DOS builds (freestanding) never reach
// these.
#pragma once
#include <cstddef>
#include <cstdint>
#include "compiler/driver_command_tail.hpp"

namespace keyquill::compiler {

inline constexpr bool hosted_driver = __STDC_HOSTED__;
// A host path, an extension and its terminator.
inline constexpr size_t host_name_room = 4096 + 4 + 1;
inline constexpr size_t driver_name_room = hosted_driver ? host_name_room : name_room;

// keyquill-compiler --help (-h) or --version as its first argument: prints and
// exits 0; otherwise returns.
void answer_host_options();

// Fills both names (extensions added as for a command tail) when a host
// program handed them over, or when the arguments hold both but do not fit a
// command tail. False: read the command tail.
bool take_host_names(char* source_name, char* data_name);

// For a host program that reads the names from arguments of its own: each
// name as given, no blank splits it. Both shorter than host_name_room - 4.
void give_names(const char* source, const char* data, bool replace_without_asking);

// The name a host run uses for `text`: `extension` added when the text holds
// no "." and names no existing device or other special file (a directory
// is no such file: it gets the extension). `name` holds host_name_room.
void form_host_name(char* name, const char* text, const char* extension);

// A name formed from `length` characters of text and an extension: the
// extension is taken off again when the text names a device or the like.
void take_device_as_given(char* name, size_t length);

// True when `name` is an existing device, pipe or other file that is
// neither a regular file nor a directory, or a descriptor by name
// (/dev/stdout, /dev/fd/N).
bool names_special_file(const char* name);

// While on, the prompts for names (and the echo DOS gives) go to the
// terminal the names are typed on, when standard output goes elsewhere.
void show_prompts_on_terminal(bool on);

// From the banner on, console text for a file or pipe on standard output
// waits until settle_console() has seen the names.
void hold_console_output();

// Once both names are known, before anything is opened: refuses the run
// (status 1, a line on standard error, nothing written) when standard output
// is the source file; when the data file goes where standard output leads,
// the console goes to standard error instead (the run is refused when
// standard error leads there too). Then what waited is written.
void settle_console(const char* source_name, const char* data_name);

// A name as a report prints it: control characters shown as "?".
char* name_in_report(char* name);

// Shows the overwrite warning where its answer is read: true when the run
// is to wait for Enter.
bool warn_before_replacing();

// The complete data file takes its name's place: 0 or a DOS code.
uint16_t keep_data_file(const char* data_name);

// After a file report: what the system said, on standard error.
void tell_system_reason(const char* name);

// After a write of the data file that stored less (a full disk, the size
// limit): the reason, on standard error, the first time.
void tell_short_write(const char* name);

// After the report that refuses a data file that is the source: so it says
// on standard error, as keyquill compile does.
void tell_same_file(const char* data, const char* source);

}  // namespace keyquill::compiler
