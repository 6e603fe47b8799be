// The machine's inside, shared by its parts: the engine and the run loop
// (pc.cpp), the BIOS (bios.cpp), the DOS dispatcher and console (dos.cpp),
// files (dos_files.cpp), memory blocks (dos_memory.cpp) and processes
// (dos_process.cpp).
#pragma once
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <unicorn/unicorn.h>
#include "drives.hpp"
#include "machine.hpp"
#include "tests/support/i8086_decoder.hpp"

namespace machine {

// DOS's own data: the segment DOS 2 leaves in SS after 4B00h, the device
// header INT 24h points BP:SI at, the shell's PSP and environment.
namespace low {
inline constexpr uint16_t dos_segment = 0x0070;
inline constexpr uint16_t dos2_exec_sp = 0x0300;
inline constexpr uint16_t device_header = 0x0010;
inline constexpr uint16_t shell_psp = 0x00A0;
inline constexpr uint16_t shell_environment = 0x00B0;
inline constexpr uint16_t first_mcb = 0x0100;
}  // namespace low

struct OpenFile {
    std::shared_ptr<DiskFile> file;  // nullptr: a console device
    std::string path;
    uint8_t mode = 0;                // 0 read, 1 write, 2 both
    uint32_t position = 0;
    bool written = false;            // stamp it at close
    unsigned users = 1;              // handles that share this entry
};

struct Process {
    uint16_t psp = 0;
    uint16_t parent = 0;
    std::vector<int> handles;        // -1 closed, else index into files_open
    uint16_t parent_ss = 0, parent_sp = 0, parent_flags = 0;  // the parent's 4B00h frame
    bool root = false;
};

struct FaultState {
    Fault fault;
    unsigned left;                   // critical errors still to raise
};

// A DOS request waiting for a program's handler to answer (INT 23h, 24h).
struct Pending {
    uint16_t ss = 0, sp = 0;         // stack as the request left it, frame on top
    uint16_t call = 0;
    FaultState* fault = nullptr;
};

struct Machine::Impl {
    uc_engine* uc = nullptr;
    Scenario setup;
    Drives drives;

    // Counting and run control. The code hook takes its slow path at
    // attention_at, the first count at which a break or the budget is due.
    uint64_t count = 0, budget_end = 0, run_start = 0, attention_at = 0;
    uint32_t range_begin = 0, range_end = 0;
    uint64_t range_hits = 0, range_clocks = 0;
    bool watching = false;
    uint16_t watch_ss = 0, watch_top = 0, deepest = 0;
    bool stopping = false;
    uint16_t resume_cs = 0, resume_ip = 0;
    Outcome out;
    Outcome last;                    // of Machine::interrupt's run
    bool has_program = false;
    bool fix_pushf = false;          // an older processor's flags to show in the word PUSHF stored

    // The speaker's ports (speaker.cpp).
    uint8_t port61 = 0;
    uint16_t timer2_divisor = 0;
    bool timer2_high_next = false;
    void port_out(uint16_t port, uint8_t value);
    uint8_t port_in(uint16_t port) const;
    // The 8086 audit and the 8088 clocks (audit.cpp): the audited images'
    // code as loaded, and the decodings of it and of the counted range.
    struct Decoded {
        bool seen = false;           // decoded since its bytes were loaded
        uint8_t length = 0;
        i8086::Clocks clocks;
    };
    struct AuditedImage {
        std::string name;
        uint16_t psp;
        uint32_t begin, end;         // linear range watched: the load image
        uint32_t origin;             // linear address of the map's offset 0 (PSP, installer segment)
        uint32_t decoded_from;       // linear address of decoded[0]
        std::vector<Decoded> decoded;
    };
    std::vector<AuditedImage> audited;
    std::vector<Decoded> range_decoded;  // from range_begin
    unsigned audit_failures = 0;     // distinct addresses beyond the 8086
    // A jump whose clocks wait for the next instruction's address.
    struct Branch { uint32_t fall_through = 0; uint8_t taken = 0; bool in_range = false, audited = false; } branch;
    uint32_t repeating_at = 0;       // the REP string instruction last charged, and at which count
    uint64_t repeating_count = 0;

    // Keyboard.
    std::deque<uint16_t> keys;
    std::string input;
    size_t input_at = 0;
    std::vector<Break> breaks;
    std::vector<bool> breaks_done;
    std::vector<bool> breaks_taken;  // the keyboard interrupt has served them
    std::optional<size_t> break_word_due;  // a BIOS Ctrl-Break whose 0000h word comes after INT 1Bh
    unsigned key_requests_seen = 0;
    bool irq_pending = false;
    struct Open { uint32_t return_linear; uint16_t sp; size_t index; uint64_t range_at_issue; };
    std::vector<Open> open_requests;

    // DOS.
    std::vector<FaultState> faults;
    std::map<uint16_t, unsigned> calls;
    std::vector<OpenFile> files_open;
    std::vector<Process> processes;  // the running chain, shell's child first
    Process shell;                   // COMMAND.COM's stand-in: the parent of started programs
    uint16_t fcb_flags = 0;          // AX at a program's start: FFh per FCB naming a missing drive
    uint16_t last_psp = 0;
    bool break_flag = false;         // a Ctrl-Break DOS has yet to act on
    Pending ctrl_c_pending, critical_pending;
    bool in_critical = false;
    std::optional<uint16_t> call_ending_critical;  // the call above 0Ch that ended it
    uint16_t child_exit = 0;         // 4Dh
    // A console read waiting for its key from INT 16h (console_reads_keyboard).
    struct ConsoleRead { uint8_t fn = 0; uint16_t ax = 0; uint32_t buffer = 0; uint8_t n = 0; } console_read;
    // DOS's break check asking INT 16h for Ctrl-C before a call, and the
    // call's AX meanwhile; `checked` lets the call go on once it is done.
    struct ConsoleCheck { uint16_t call = 0, ax = 0; bool checked = false; } console_check;
    uint8_t pending_scan = 0;        // an extended key's second byte for the next read

    explicit Impl(const Scenario& s);
    ~Impl();

    // Memory and registers (pc.cpp).
    static uint32_t linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }
    uint8_t rd8(uint32_t a) const;
    uint16_t rd16(uint32_t a) const;
    void wr8(uint32_t a, uint8_t v);
    void wr16(uint32_t a, uint16_t v);
    void read(uint32_t a, void* to, size_t n) const;
    void write(uint32_t a, const void* from, size_t n);
    std::string read_asciz(uint16_t seg, uint16_t off, size_t max = 128) const;
    uint16_t reg(int r) const;
    uint32_t reg32(int r) const;
    void set(int r, uint32_t v);
    uint8_t ah() const { return uint8_t(reg(UC_X86_REG_AX) >> 8); }
    uint8_t al() const { return uint8_t(reg(UC_X86_REG_AX)); }
    void set_al(uint8_t v) { set(UC_X86_REG_AX, (reg(UC_X86_REG_AX) & 0xFF00) | v); }
    void push(uint16_t v);
    uint16_t pop();
    FarPtr vec(uint8_t n) const;
    void set_vec(uint8_t n, FarPtr p);
    void flush_code(uint32_t begin, uint32_t end);

    // Dispatch and run control (pc.cpp).
    void raise(uint8_t n, uint16_t ret_cs, uint16_t ret_ip);  // push frame, jump through the vector
    void jump(uint16_t cs, uint16_t ip);
    void stop(Ending e);
    void crash(uint16_t cs, uint16_t ip, std::string reason);
    Outcome run();
    const Outcome& observe();        // files, memory and vectors into the outcome
    void on_interrupt(uint32_t intno);
    void on_code(uint64_t address);
    void on_code_slow(uint32_t address);
    uint64_t next_attention() const;
    void older_processor_flags(uint64_t address);
    void note(std::string text) { out.notes.push_back(std::move(text)); }

    // Results of a service: CF and AX in the caller's frame on the stack.
    uint16_t frame_flags() const;
    void set_frame_flags(uint16_t f);
    void ok(uint16_t ax);
    void ok();
    void fail(uint16_t code);

    // BIOS (bios.cpp).
    void bios_keyboard();
    void bios_break();
    void keyboard_irq();
    void after_keyboard_irq();
    void program_key_request(uint16_t ip);

    // DOS (dos.cpp).
    void dos(uint16_t call);
    void dos_service();
    uint16_t call_named() const;  // the call on AH (and AL), as faults and counts name it
    bool checks_break(uint8_t fn) const;
    void check_console(uint16_t call);
    void after_console_status();
    void after_console_break_key();
    void ioctl(uint16_t call);
    void log_named_request(uint16_t call);
    void dos_service_again();
    FaultState* fault_for(uint16_t call);
    bool console_input(uint8_t& c);
    void console_out(uint8_t c);
    void ctrl_c(uint16_t call);
    void after_ctrl_c();
    void critical_error(uint16_t call, FaultState& f);
    void after_critical();
    void line_input();
    bool line_char(uint32_t buffer, uint8_t& n, uint8_t c);
    void read_console_key(uint8_t fn);
    void after_console_key();
    void read_key(bool echo);

    // Files (dos_files.cpp).
    void create_file();
    void open_file();
    void close_file();
    void read_file();
    void write_file(FaultState* f);
    void delete_file();
    void rename_file();
    void seek_file();
    void file_stamp();
    void file_attributes();
    int new_handle(OpenFile of);
    OpenFile* handle(uint16_t h);
    void close_handle(Process& p, size_t h);
    Process& current();

    // Memory blocks (dos_memory.cpp).
    void init_memory();
    uint16_t allocate(uint16_t paragraphs, uint16_t owner, uint16_t& error, uint16_t& largest);
    uint16_t release(uint16_t segment);
    uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
    uint16_t largest_free() const;
    void release_owned(uint16_t owner);
    void set_owner(uint16_t segment, uint16_t owner);
    std::vector<Block> chain() const;
    void dos_allocate();
    void dos_release();
    void dos_resize();

    // The 8086 audit and the 8088 clocks (audit.cpp).
    void audit_load(const std::string& path, uint16_t psp, uint32_t block_end, uint32_t begin, uint32_t end,
                    uint32_t origin);
    void audit_forget(uint32_t freed_begin, uint32_t freed_end);  // memory given back: its code is gone
    void audit_release(uint16_t psp);
    void forget_decoding(uint32_t begin, uint32_t end);
    void measure(uint32_t address, bool in_range);   // an instruction about to run in range or audited
    void decode(uint32_t address, Decoded& d, const AuditedImage* image);
    void charge(const Decoded& d, uint32_t address, bool in_range, bool audited_image);
    void resolve_branch(uint32_t address);

    // Processes (dos_process.cpp).
    uint16_t load(const std::string& path, uint16_t env_from, const std::vector<uint8_t>& tail,
                  const uint8_t* fcb1, const uint8_t* fcb2, uint16_t parent, Registers& start);
    void exec();
    void init_shell();
    void tail_and_fcbs(std::string_view text, std::vector<uint8_t>& tail, uint8_t* fcb1, uint8_t* fcb2);
    void apply(const Registers& r);
    void terminate(uint8_t code, uint8_t type, uint16_t keep_paragraphs = 0);
};

}  // namespace machine
