// The emulated PC: a 1 MiB real-mode machine on the Unicorn engine with a
// scripted BIOS keyboard and a DOS of its own, so tests can run the very
// bytes the build ships and make disks fill up, memory requests fail,
// critical errors ask their question and Ctrl-Break arrive at one exact
// instruction.
//
// Two levels:
//   - run(Scenario) -> Outcome: one row of data in, what happened out.
//   - Machine: the same PC driven step by step (start a program, run it,
//     add keys, run on, start the next program while a resident one stays,
//     call an interrupt from a caller stub and compare the registers).
//
// A scenario in a few lines (designated initialisers in declaration order):
//   machine::Outcome o = machine::run({
//       .program = "KEYTEST.COM", .tail = " 0 1",
//       .files = {machine::dos_file("KEYTEST.COM")},
//       .keys = {0x3B00},
//       .faults = {{.call = 0x40, .nth = 2, .kind = machine::FaultKind::short_write, .code = 3}}});
//   EXPECT_EQ(o.console, "..."); EXPECT_EQ(o.ending, machine::Ending::waiting_for_key);
//
// Adding a test: put a file named <area>_<what>_test.cpp in tests/machine/
// (compiler_..., player_..., installer_..., machine_...). The CMakeLists
// there turns every *_test.cpp into its own GoogleTest program linked with
// keyquill_machine and GTest::gtest_main, registered in CTest with the
// label `machine` and the prefix `machine.`; nothing else to edit. Other
// folders can call keyquill_machine_test(name source) themselves.
// The built DOS images are read with image("MACRO.COM") (from the build's
// dos folder, KEYQUILL_DOS_DIR) or put on a drive with dos_file(...).
//
// The 8086 audit (audit.cpp) runs in every test: each instruction run
// inside a program loaded as MACRO.COM or KEYQUILL.EXE (the installer
// segment) is decoded, and one the 8086 lacks fails the test, naming image,
// offset and bytes; Outcome::audited_instructions counts them and
// Outcome::audited_clocks adds up their 8088 clocks, as Machine::range_clocks
// does for a counted range. The clocks are exact counts of a stated model
// (tests/support/i8086_clocks.cpp): Intel's 8086 table, 4 clocks more per
// word on the 8088's bus, no prefetch queue or wait states; not a timing.
//
// Ctrl-Break and DOS: the ROM's own INT 1Bh stands for DOS's console
// driver, which marks the break; DOS acts on the mark at the next console
// call (01h-0Ch; every call with BREAK ON) of whichever program makes it,
// the parent too once a child has ended, on DOS 2 and 3 alike. A Break
// with `bios` leaves the BIOS's 0000h word as well: DOS's console reads
// (console_reads_keyboard) turn it into Ctrl-C, and at each console call
// DOS asks INT 16h through its vector (function 1) whether Ctrl-C or that
// word waits, as a console driver does, so a keyboard hook sees DOS's
// checks too. A program that reads the word itself through INT 16h gets
// 0000h.
//
// Not modelled: time (no timer ticks, INT 8/1Ch never come), video beyond
// capturing INT 10h teletype output, FCB file calls, directory calls
// (39h-3Bh, 4Eh/4Fh), 33h (BREAK is Scenario::break_on), 8.3 truncation
// of longer names, sharing, and any processor but the engine's (an 8086
// or 286 only as PUSHF shows it).
//
// Conventions: paths are DOS paths ("C:\\MACRO.COM"); a path without a
// drive is on C:, the current drive, in its root. Stamps are DOS's packed
// time and date words. A DOS call is named by its AH function number, or
// by AX for 4300h, 4301h, 4400h, 4406h, 4B00h, 5700h and 5701h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// ---------------------------------------------------------------- inputs

struct File {
    std::string path;            // "A:\\MACRO.COM"
    std::vector<uint8_t> data;
    uint8_t attributes = 0;      // DOS attribute byte: 01h read-only
    uint16_t time = 0;           // stamp
    uint16_t date = 0;
    bool operator==(const File&) const = default;
};

struct Drive {
    char letter;                 // 'A' or 'C'
    uint32_t capacity = 0xFFFFFFFF;  // bytes all its files may hold together
};

enum class FaultKind : uint8_t {
    fail,            // the call returns CF set and AX = code
    short_write,     // a write (40h) writes only `code` bytes, CF clear
    critical_error,  // DOS raises INT 24h with DI = code and acts on the answer
};

// The nth call of `call` (counted from 1 since the machine was built) is hit.
struct Fault {
    uint16_t call;               // 0x40, 0x3D, 0x48, 0x4B00, 0x5701, ...
    unsigned nth = 1;
    FaultKind kind = FaultKind::fail;
    uint16_t code = 0;           // error code, bytes written, or INT 24h DI
    unsigned repeats = 1;        // critical error: raised again on each retry, this many times
};

// Ctrl-Break as the keyboard interrupt issues it (IRQ 1 -> INT 1Bh),
// delivered at the first instruction boundary with interrupts enabled.
struct Break {
    uint64_t at_instruction = 0;     // after this many instructions of the run (0: unused)
    unsigned before_key_request = 0; // just before the nth INT 16h instruction (0: unused)
    // As a real BIOS does it: the keys queued so far (typed before the
    // break) emptied from its buffer, bit 7 of 0040:0071h set, INT 1Bh,
    // and after it returns the key word 0000h stored, the keys typed after
    // the break behind it. Left false: INT 1Bh alone, the queue kept (the
    // model the older tests were written on).
    bool bios = false;
    std::vector<uint16_t> typed_after;
};

struct Scenario {
    // The program under test and its command tail (as DOS stores it at
    // 80h: usually starting with a blank). Empty program: nothing is run.
    std::string program;
    std::string tail;

    std::vector<File> files;                // initial drive contents
    std::vector<std::string> directories;   // "C:\\DIR"; parents of files are implied
    std::vector<Drive> drives{{'A'}, {'C'}};
    // The current directory of C:, the current drive, without drive and
    // leading "\" ("SUB\DEEP"); empty for its root. Relative names start there.
    std::string current_directory;

    std::vector<uint16_t> keys;             // BIOS key words, oldest first
    std::string input;                      // console bytes for 01h/08h/0Ah/3Fh on handle 0
    // 01h/07h/08h/0Ah read keys through INT 16h instead (as DOS's console
    // driver does, so a keyboard hook such as the player sees them);
    // an extended key gives 0 and then its scan code.
    bool console_reads_keyboard = false;
    // An older clone BIOS that answers 0 and 1 exactly as 10h and 11h:
    // grey keys keep their E0h and no key is skipped (bios_keys.hpp).
    bool bios_answers_0_as_10h = false;
    std::vector<Fault> faults;
    std::vector<Break> breaks;
    // DOS's BREAK ON: a break is acted on at every DOS call but 00h, 31h
    // and 4Ch, not only at the console calls 01h-0Ch.
    bool break_on = false;
    // Standard input redirected from a file that holds `input`: 4400h
    // reports a file, and 4406h says when its end is reached.
    bool input_is_file = false;

    uint8_t dos_major = 3, dos_minor = 30;
    unsigned open_file_limit = 15;          // files open at once (FILES= less the standard devices)
    uint16_t new_file_time = 0x6000;        // stamp DOS gives new and written files: 12:00:00
    uint16_t new_file_date = 0x1C21;        // 1994-01-01
    uint8_t critical_answer = 2;            // the shell's INT 24h answer: 0 ignore 1 retry 2 terminate 3 fail
    std::vector<std::string> environment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
    uint16_t memory_top = 0xA000;           // first segment past conventional memory
    uint64_t budget = 200'000'000;          // instructions per run before it is stopped
    // 8086 or 286: PUSHF then shows that processor's flag bits 12-15 (always
    // set, always clear), which is what a 386 check looks at. The engine has
    // no processor model older than the 486, so nothing else changes.
    uint16_t processor = 386;
};

// ---------------------------------------------------------------- outputs

enum class Ending : uint8_t {
    terminated,        // the program ended (INT 20h, 4Ch, 00h, Ctrl-C, critical-error abort)
    stayed_resident,   // 31h
    waiting_for_key,   // INT 16h read with an empty queue, or console input exhausted
    out_of_budget,
    crashed,           // CPU fault, bad opcode, halt, or code run inside the vector table
};
std::string_view name(Ending);

// One memory control block.
struct Block {
    uint16_t segment;            // of the block's memory (the MCB lies one paragraph below)
    uint16_t paragraphs;
    uint16_t owner;              // PSP segment, 0 free, 8 DOS
    bool operator==(const Block&) const = default;
};

struct FarPtr {
    uint16_t offset = 0, segment = 0;
    bool operator==(const FarPtr&) const = default;
};

// An INT 16h instruction outside the BIOS's own stubs (a program's, a
// caller stub's, DOS's console reads) and the moment control came back past
// it with the stack as before. Counts are the machine's since it was built.
struct KeyRequest {
    uint16_t ax_in = 0, ax_out = 0;
    uint64_t issued_at = 0;      // instruction count at the INT
    uint64_t returned_at = 0;    // at the first instruction after it (0: never returned)
    uint64_t in_range = 0;       // instructions inside the counted range meanwhile
    bool returned() const { return returned_at != 0; }
    uint64_t cost() const { return returned_at - issued_at; }
};

// A DOS request that names a file (3Ch, 3Dh, 41h, 4B00h) as the program
// made it, before any fault decides its answer: the name's bytes up to its
// zero (at most 128), and for 4B00h the command tail the parameter block
// points at (length byte, text, CR).
struct NamedRequest {
    uint16_t call = 0;
    std::string name;
    std::vector<uint8_t> tail;
    bool operator==(const NamedRequest&) const = default;
};

struct Outcome {
    Ending ending = Ending::crashed;
    uint8_t exit_code = 0;
    uint8_t termination_type = 0; // as 4Dh's AH: 0 normal, 1 Ctrl-C, 2 critical error, 3 resident
    uint16_t resident_paragraphs = 0;
    std::string console;         // every byte written to the console during the run
    FarPtr crash_at;             // CS:IP of the fault
    std::string crash_reason;
    std::vector<File> files;     // all drives after the run, sorted by path
    std::vector<FarPtr> vectors; // the 256 interrupt vectors after the run
    std::vector<Block> memory;   // the memory control block chain after the run
    uint64_t instructions = 0;
    // Of those, run inside MACRO.COM or KEYQUILL.EXE's installer segment:
    // each decoded by the 8086 audit, which fails the test on a newer one.
    uint64_t audited_instructions = 0;
    uint64_t audited_clocks = 0;     // theirs on an 8088, by the clock model

    std::vector<KeyRequest> key_requests;   // every one since the machine was built
    // The speaker: the timer channel 2 divisor each time port 61h switched
    // it on (bits 0 and 1 set), since the machine was built.
    std::vector<uint16_t> tones;
    std::vector<NamedRequest> named_requests;  // made during this run
    unsigned critical_errors = 0;    // INT 24h raised
    unsigned breaks_to_bios = 0;     // Ctrl-Breaks that reached the BIOS's own INT 1Bh
    // Unsupported DOS calls, DOS calls made inside an INT 24h handler that
    // then returns to DOS (DOS allows only 01h-0Ch, 30h and 59h there), an
    // INT 24h handler returning with a moved stack.
    std::vector<std::string> notes;

    const File* file(std::string_view path) const;  // nullptr when absent
};

// ---------------------------------------------------------------- images

std::vector<uint8_t> image(std::string_view name);   // a built DOS image, by file name
File dos_file(std::string_view name, char drive = 'C'); // that image as a file in the drive's root

// ---------------------------------------------------------------- running

Outcome run(const Scenario& scenario);

// x86 registers as a caller sees them (32-bit halves included).
struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
    uint32_t eflags = 0x0202;
    uint16_t cs = 0, ds = 0, es = 0, fs = 0, gs = 0, ss = 0;
    uint16_t ip = 0;
    bool operator==(const Registers&) const = default;
};

class Machine {
public:
    // Builds the PC, the drives and the DOS from the scenario; runs nothing.
    explicit Machine(const Scenario& scenario = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Loads a program from the drives as the shell's child. The error is a
    // DOS code (2 not found, 8 no memory, 11 bad format) or 0. A program
    // that ended, stayed resident or crashed makes room for the next; one
    // still waiting for a key is a logic_error.
    uint16_t start(std::string_view program, std::string_view tail);
    // Runs until the program ends, waits for a key, crashes or the budget
    // runs out. After waiting_for_key, add keys or input and run again.
    Outcome run();

    void add_keys(const std::vector<uint16_t>& keys);
    void add_input(std::string_view bytes);
    void add_fault(const Fault& fault);    // nth counts the calls since the machine was built
    void add_break(const Break& at);       // at_instruction counts from the next run's start

    // Calls INT n from a caller stub with these registers (SS:SP must be a
    // usable stack) and returns the registers as they came back. The
    // outcome of that little run is in last_outcome().
    Registers interrupt(uint8_t n, const Registers& in);
    const Outcome& last_outcome() const;

    // Counting: instructions whose linear address lies in [begin, end) and
    // their 8088 clocks (the clock model's; counting starts afresh here), and
    // the deepest the stack went below SS:top while SS held that value.
    void count_range(uint32_t begin, uint32_t end);
    uint64_t range_count() const;
    uint64_t range_clocks() const;
    void watch_stack(uint16_t ss, uint16_t top);
    uint16_t stack_depth() const;   // bytes below top at the deepest point
    uint64_t instructions() const;  // since the machine was built

    // Observation.
    std::vector<File> files() const;
    std::optional<File> file(std::string_view path) const;
    std::vector<Block> memory_chain() const;
    FarPtr vector(uint8_t n) const;
    void set_vector(uint8_t n, FarPtr target);
    uint8_t byte(uint16_t segment, uint16_t offset) const;
    uint16_t word(uint16_t segment, uint16_t offset) const;
    std::vector<uint8_t> bytes(uint16_t segment, uint16_t offset, size_t count) const;
    void poke(uint16_t segment, uint16_t offset, const std::vector<uint8_t>& data);
    uint16_t current_psp() const;          // the running (or last started) program
    uint16_t last_program_psp() const;     // PSP of the last program that start() loaded
    static constexpr uint16_t rom_segment = 0xF000;  // the harness's BIOS and DOS stubs

    struct Impl;
private:
    Impl* impl_;
};

// The ROM segment: one 8-byte stub per vector (`int n; iret`, so a hooked
// vector chains into the harness like into a real BIOS), then the stubs the
// DOS returns to after calling a program's handler.
namespace rom {
inline constexpr uint16_t stub_size = 8;
inline constexpr uint16_t continuations = 0x800;
enum Continuation : uint8_t {
    after_break_handler,     // a program's INT 23h handler returned
    after_critical_handler,  // a program's INT 24h handler answered
    caller_stub_done,        // Machine::interrupt's caller stub
    console_key,             // DOS's console read got a key through INT 16h
    after_keyboard_irq,      // the keyboard interrupt's INT 1Bh returned
    console_status,          // DOS's break check asked INT 16h function 1
    console_break_key,       // DOS's break check read the Ctrl-C it found
    count
};
// An `int n` placed just before a continuation, so its return lands there.
inline constexpr uint16_t caller_stub = continuations + caller_stub_done * stub_size - 2;
inline constexpr uint16_t console_stub = continuations + console_key * stub_size - 2;
inline constexpr uint16_t status_stub = continuations + console_status * stub_size - 2;
inline constexpr uint16_t break_key_stub = continuations + console_break_key * stub_size - 2;
}  // namespace rom

}  // namespace machine
