// The standard handles of a host program, and what became of its output.
#pragma once
#include <string>

namespace sys::host {

// The exit status of a run whose file was written but whose report to
// standard output was lost (a full device, a closed handle or pipe).
inline constexpr int exit_report_lost = 3;

// Handles 0 to 2 that are closed at start are opened on /dev/null, the
// wrong way round (0 for writing, 1 and 2 for reading): no file opened
// later takes their numbers, and output to a closed handle still fails.
// A closed pipe then gives EPIPE instead of SIGPIPE, and a file past the
// size limit EFBIG instead of SIGXFSZ. Every other ending signal goes
// through host/fatal_signals.
void settle_standard_handles();

// Console output of the service layer: written whole or, after the first
// failure, no more.
void write_console(const void* bytes, unsigned long count);

// While on: console output goes to the terminal that standard input reads,
// when standard output is not that terminal (prompts there, not in a log).
void console_on_input_terminal(bool on);

// Until release_console(), console text bound for standard output is kept
// back when standard output is a file or pipe, so nothing reaches it before
// the run knows it may write there. drop_console() forgets what was kept;
// an exit writes it out.
void hold_console();
void release_console();
void drop_console();
// A prompt waits for its answer from standard input, no terminal: a reader
// of the pipe on standard output may wait for the prompt first, so what was
// kept back goes out, unless standard output is a regular file (no reader
// waits there).
void before_reading_an_answer();

// From now on the console is standard error (the data file goes where
// standard output leads).
void console_to_standard_error();

// A command's result on standard output (not the console): written whole,
// or the failure kept for the exit status.
void write_output(const std::string& text);

// A file was written to its end and put in its place.
void note_file_kept();

// The exit status once output is flushed: `status`, or when the console
// or standard output failed (said on standard error, except for a closed
// pipe) exit_report_lost after a success that kept a file, else 1.
int final_status(int status);

}  // namespace sys::host
