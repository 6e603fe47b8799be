// The DOS dispatcher: fault injection, Ctrl-C and critical errors around
// every call, the console, and the small calls.
#include <cstdio>
#include "machine_impl.hpp"

namespace machine {

namespace {

constexpr uint16_t flag_cf = 0x0001;

bool is_console_call(uint8_t fn) { return fn >= 0x01 && fn <= 0x0C; }

// What DOS lets a critical-error handler call.
bool allowed_in_critical(uint8_t fn) { return (fn >= 0x01 && fn <= 0x0C) || fn == 0x30 || fn == 0x59; }

std::string hex(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02Xh", v);
    return b;
}

}  // namespace

FaultState* Machine::Impl::fault_for(uint16_t call)
{
    for (FaultState& f : faults)
        if (f.fault.call == call && f.fault.nth == calls[call]) return &f;
    return nullptr;
}

void Machine::Impl::log_named_request(uint16_t call)
{
    NamedRequest r{call, read_asciz(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX)), {}};
    if (call == 0x4B00) {
        const uint32_t block = linear(reg(UC_X86_REG_ES), reg(UC_X86_REG_BX));
        const uint32_t tail = linear(rd16(block + 4), rd16(block + 2));
        r.tail.resize(rd8(tail) + 2u);
        read(tail, r.tail.data(), r.tail.size());
    }
    out.named_requests.push_back(std::move(r));
}

uint16_t Machine::Impl::call_named() const
{
    const uint8_t fn = ah();
    return (fn == 0x43 || fn == 0x44 || fn == 0x4B || fn == 0x57) ? reg(UC_X86_REG_AX) : fn;
}

// Where DOS looks for a break: the console calls, and with BREAK ON every
// call but those that end a program.
bool Machine::Impl::checks_break(uint8_t fn) const
{
    return is_console_call(fn) || (setup.break_on && fn != 0x00 && fn != 0x31 && fn != 0x4C);
}

void Machine::Impl::dos_service()
{
    uint8_t fn = ah();
    uint16_t call = call_named();
    if (setup.dos_major < 2 && fn > 0x2E) {
        set_al(0);  // DOS 1 knows no later function and leaves AL = 0
        return;
    }
    // A handler may also return straight to its program (pop the registers,
    // IRET): DOS's critical-error state then ends at the next call above 0Ch.
    // Made by a handler that still returns to DOS, that call was a fault.
    if (in_critical && !allowed_in_critical(fn)) {
        in_critical = false;
        call_ending_critical = call;
    }
    ++calls[call];
    if ((call == 0x3C || call == 0x3D || call == 0x41 || call == 0x4B00) && !console_check.checked)
        log_named_request(call);
    FaultState* f = fault_for(call);
    if (f && f->fault.kind == FaultKind::critical_error && f->left > 0) {
        critical_error(call, *f);
        return;
    }
    if (f && f->fault.kind == FaultKind::fail) {
        fail(f->fault.code);
        if (fn == 0x48 || fn == 0x4A) set(UC_X86_REG_BX, largest_free());
        return;
    }
    if (break_flag && checks_break(fn)) {
        break_flag = false;
        ctrl_c(call);
        return;
    }
    // Reading the keyboard, DOS also asks its console driver whether a
    // Ctrl-C (or the BIOS's break word) was typed ahead, and acts on it.
    if (setup.console_reads_keyboard && checks_break(fn) && !console_check.checked) {
        check_console(call);
        return;
    }
    console_check.checked = false;
    if (fn == 0x40) {
        write_file(f && f->fault.kind == FaultKind::short_write ? f : nullptr);
        return;
    }
    dos(call);
}

void Machine::Impl::dos(uint16_t call)
{
    uint16_t dx = reg(UC_X86_REG_DX), ds = reg(UC_X86_REG_DS);
    switch (call >> 8 ? call >> 8 : call) {
    case 0x00: terminate(0, 0); return;
    case 0x01: read_key(true); return;
    case 0x02:
        console_out(uint8_t(dx));
        set_al(uint8_t(dx));
        return;
    case 0x06:
        if (uint8_t(dx) != 0xFF) {
            console_out(uint8_t(dx));
        } else if (input_at < input.size()) {
            set_al(uint8_t(input[input_at++]));
            set_frame_flags(frame_flags() & ~0x40);
        } else {
            set_al(0);
            set_frame_flags(frame_flags() | 0x40);
        }
        return;
    case 0x07:
    case 0x08: read_key(false); return;
    case 0x09:
        for (uint16_t i = 0; i < 0xFFFF; ++i) {
            uint8_t c = rd8(linear(ds, uint16_t(dx + i)));
            if (c == '$') break;
            console_out(c);
        }
        set_al('$');
        return;
    case 0x0A: line_input(); return;
    case 0x0B: set_al(input_at < input.size() ? 0xFF : 0); return;
    case 0x19: set_al(2); return;  // C:
    case 0x25: set_vec(al(), {dx, ds}); return;
    case 0x30:
        set(UC_X86_REG_AX, uint16_t(setup.dos_minor << 8 | setup.dos_major));
        set(UC_X86_REG_BX, 0);
        set(UC_X86_REG_CX, 0);
        return;
    case 0x31: terminate(al(), 3, dx); return;
    case 0x35: {
        FarPtr v = vec(al());
        set(UC_X86_REG_BX, v.offset);
        set(UC_X86_REG_ES, v.segment);
        return;
    }
    case 0x3C: create_file(); return;
    case 0x3D: open_file(); return;
    case 0x3E: close_file(); return;
    case 0x3F: read_file(); return;
    case 0x40: write_file(nullptr); return;
    case 0x41: delete_file(); return;
    case 0x42: seek_file(); return;
    case 0x43:
        if (call == 0x4300 || call == 0x4301) {
            file_attributes();
            return;
        }
        break;
    case 0x44:
        if (call == 0x4400 || call == 0x4406) {
            ioctl(call);
            return;
        }
        break;
    case 0x47: {  // the current directory of drive DL (0: the current one) to DS:SI
        char letter = uint8_t(dx) ? char('A' + uint8_t(dx) - 1) : 'C';
        if (!drives.drive_exists(letter)) return fail(15);
        std::string here = drives.current_directory(letter);
        write(linear(ds, reg(UC_X86_REG_SI)), here.c_str(), here.size() + 1);
        return ok(0x0100);
    }
    case 0x48: dos_allocate(); return;
    case 0x49: dos_release(); return;
    case 0x4A: dos_resize(); return;
    case 0x56: rename_file(); return;
    case 0x4B:
        if (call == 0x4B00) {
            exec();
            return;
        }
        break;
    case 0x4C: terminate(al(), 0); return;
    case 0x4D:
        ok(child_exit);
        child_exit = 0;
        return;
    case 0x57:
        if (call == 0x5700 || call == 0x5701) {
            file_stamp();
            return;
        }
        break;
    case 0x60: {  // DOS 3.0 and later: the canonical name of DS:SI to ES:DI
        if (setup.dos_major < 3) break;
        std::string full = drives.full_path(read_asciz(ds, reg(UC_X86_REG_SI)));
        if (full.empty()) return fail(3);
        if (!drives.drive_exists(full[0])) return fail(15);
        write(linear(reg(UC_X86_REG_ES), reg(UC_X86_REG_DI)), full.c_str(), full.size() + 1);
        return ok();
    }
    case 0x62: set(UC_X86_REG_BX, current().psp); return;
    }
    note("unsupported DOS call " + hex(call));
    fail(1);
}

// ------------------------------------------------------------ console

void Machine::Impl::console_out(uint8_t c) { out.console += char(c); }

bool Machine::Impl::console_input(uint8_t& c)
{
    if (input_at >= input.size()) return false;
    c = uint8_t(input[input_at++]);
    return true;
}

// Console input ran out: the run ends, and running on after more input is
// added repeats the request from the INT 21h stub (the caller's frame is on
// top of the stack in every case).
static void wait_for_input(Machine::Impl& m)
{
    m.jump(Machine::rom_segment, uint16_t(0x21 * rom::stub_size));
    --m.calls[m.ah()];
    m.stop(Ending::waiting_for_key);
}

void Machine::Impl::read_key(bool echo)
{
    if (pending_scan) {
        set_al(pending_scan);
        pending_scan = 0;
        return;
    }
    if (setup.console_reads_keyboard) return read_console_key(ah());
    uint8_t c;
    if (!console_input(c)) {
        wait_for_input(*this);
        return;
    }
    if (c == 0x03 && ah() != 0x07) {
        ctrl_c(ah());
        return;
    }
    if (echo) console_out(c);
    set_al(c);
}

// 0Ah: echoes what is typed and the CR (no LF), keeps room for the CR,
// beeps at a full buffer; Ctrl-C goes to INT 23h.
void Machine::Impl::line_input()
{
    uint32_t buffer = linear(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
    if (rd8(buffer) == 0) return;
    if (setup.console_reads_keyboard) return read_console_key(0x0A);
    size_t end = input.find_first_of("\r\x03", input_at);
    if (end == std::string::npos) {
        wait_for_input(*this);
        return;
    }
    uint8_t n = 0, c;
    do {
        console_input(c);
        if (c == 0x03) return ctrl_c(0x0A);
        if (c == 0x00) {  // an extended key: DOS uses it for editing
            console_input(c);
            continue;
        }
    } while (!line_char(buffer, n, c));
}

// One typed character of 0Ah; true when the line is complete.
bool Machine::Impl::line_char(uint32_t buffer, uint8_t& n, uint8_t c)
{
    if (c == '\r') {
        wr8(buffer + 2 + n, '\r');
        wr8(buffer + 1, n);
        console_out('\r');
        return true;
    }
    if (c == 0x08) {
        if (n > 0) {
            --n;
            out.console += "\b \b";
        }
        return false;
    }
    if (n + 1 >= rd8(buffer)) {
        console_out(0x07);
        return false;
    }
    wr8(buffer + 2 + n++, c);
    if (c < 0x20) {
        console_out('^');
        console_out(uint8_t(c + 0x40));
    } else {
        console_out(c);
    }
    return false;
}

// DOS's console driver calls INT 16h through its vector with interrupts
// enabled, as a BIOS that waits for a key has them: a Ctrl-Break can come
// just before such a request.
static void ask_keyboard(Machine::Impl& m, uint16_t stub)
{
    m.set(UC_X86_REG_FLAGS, m.reg(UC_X86_REG_FLAGS) | 0x0200);
    m.jump(Machine::rom_segment, stub);
}

// As DOS's console driver does, a read takes its key through the INT 16h
// vector, so a program's keyboard hook sees DOS's reads too.
void Machine::Impl::read_console_key(uint8_t fn)
{
    if (console_read.fn != fn || fn != 0x0A) console_read.n = 0;
    console_read.fn = fn;
    console_read.ax = reg(UC_X86_REG_AX);
    console_read.buffer = linear(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
    set(UC_X86_REG_AX, 0x0000);
    ask_keyboard(*this, rom::console_stub);
}

// 4400h: a handle's device information (bit 7: a device; 80D3h the
// console, else the file's drive); 4406h: whether input is ready, FFh or
// 00h (a file: 00h at its end).
void Machine::Impl::ioctl(uint16_t call)
{
    const uint16_t h = reg(UC_X86_REG_BX);
    OpenFile* of = handle(h);
    if (!of) return fail(6);
    const bool console = !of->file;
    const bool redirected = console && h == 0 && setup.input_is_file;
    if (call == 0x4400) {
        set(UC_X86_REG_DX, redirected ? 0x0002 : console ? 0x80D3 : uint16_t(of->path[0] - 'A'));
        return ok(reg(UC_X86_REG_DX));
    }
    bool ready = true;
    if (redirected || (console && h == 0)) ready = input_at < input.size() || (!redirected && !keys.empty());
    else if (!console) ready = of->position < of->file->data.size();
    set_al(ready ? 0xFF : 0x00);
    ok();
}

// The break check as a console driver makes it: a check through the INT 16h
// vector, and if Ctrl-C or the BIOS's 0000h word waits, a read that takes it.
void Machine::Impl::check_console(uint16_t call)
{
    console_check.call = call;
    console_check.ax = reg(UC_X86_REG_AX);
    set(UC_X86_REG_AX, 0x0100);
    ask_keyboard(*this, rom::status_stub);
}

void Machine::Impl::after_console_status()
{
    const uint16_t key = reg(UC_X86_REG_AX);
    const bool waiting = !(reg(UC_X86_REG_FLAGS) & 0x40);
    if (waiting && (uint8_t(key) == 0x03 || key == 0x0000)) {
        set(UC_X86_REG_AX, 0x0000);
        ask_keyboard(*this, rom::break_key_stub);
        return;
    }
    set(UC_X86_REG_AX, console_check.ax);
    console_check.checked = true;
    dos_service_again();
}

void Machine::Impl::after_console_break_key()
{
    set(UC_X86_REG_AX, console_check.ax);
    ctrl_c(console_check.call);
}

void Machine::Impl::after_console_key()
{
    uint16_t key = reg(UC_X86_REG_AX);
    uint8_t c = uint8_t(key), fn = console_read.fn;
    if (key == 0x0000) c = 0x03;  // the BIOS's word after Ctrl-Break is Ctrl-C to the console
    set(UC_X86_REG_AX, console_read.ax);
    console_read.fn = 0;
    if (c == 0x03 && fn != 0x07) return ctrl_c(fn);
    if (fn != 0x0A) {
        if (c == 0) pending_scan = uint8_t(key >> 8);
        if (fn == 0x01) console_out(c);
        set_al(c);
        return;
    }
    if (c != 0 && line_char(console_read.buffer, console_read.n, c)) return;
    console_read.fn = 0x0A;  // the line goes on: the next key
    set(UC_X86_REG_AX, 0x0000);
    ask_keyboard(*this, rom::console_stub);
}

// ------------------------------------------------------------ Ctrl-C

// DOS echoes ^C and calls INT 23h with the caller's registers and stack;
// a handler's IRET (or RETF with CF clear) repeats the request. After a
// RETF DOS drops the flags word left on the stack and ends the program if
// the handler returned with CF set.
void Machine::Impl::ctrl_c(uint16_t call)
{
    out.console += "^C\r\n";
    ctrl_c_pending = {reg(UC_X86_REG_SS), reg(UC_X86_REG_SP), call, nullptr};
    raise(0x23, Machine::rom_segment, uint16_t(rom::continuations + rom::after_break_handler * rom::stub_size));
}

void Machine::Impl::after_ctrl_c()
{
    if (reg(UC_X86_REG_SP) == uint16_t(ctrl_c_pending.sp - 2)) {
        pop();
        if (reg(UC_X86_REG_FLAGS) & flag_cf) {
            terminate(0, 1);
            return;
        }
    }
    set(UC_X86_REG_SP, ctrl_c_pending.sp);
    dos_service_again();
}

// Repeats the request on the stack's frame without counting it again.
void Machine::Impl::dos_service_again()
{
    --calls[call_named()];
    dos_service();
}

// ------------------------------------------------------------ INT 24h

// DOS's frame for INT 24h: the handler's own IRET frame, then AX BX CX DX
// SI DI BP DS ES of the request, then the request's IP, CS and FLAGS.
void Machine::Impl::critical_error(uint16_t call, FaultState& f)
{
    --f.left;
    ++out.critical_errors;
    critical_pending = {reg(UC_X86_REG_SS), reg(UC_X86_REG_SP), call, &f};
    uint8_t drive = 0;
    uint8_t fn = uint8_t(call >> 8 ? call >> 8 : call);
    if (fn == 0x3C || fn == 0x3D || fn == 0x41 || fn == 0x4B) {
        std::string full = drives.full_path(read_asciz(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX)));
        if (!full.empty()) drive = uint8_t(full[0] - 'A');
    } else if (OpenFile* of = handle(reg(UC_X86_REG_BX)); of && !of->path.empty()) {
        drive = uint8_t(of->path[0] - 'A');
    }
    for (int r : {UC_X86_REG_ES, UC_X86_REG_DS, UC_X86_REG_BP, UC_X86_REG_DI, UC_X86_REG_SI,
                  UC_X86_REG_DX, UC_X86_REG_CX, UC_X86_REG_BX, UC_X86_REG_AX})
        push(reg(r));
    bool writing = fn == 0x3C || fn == 0x40 || fn == 0x41 || call == 0x5701;
    uint8_t info = uint8_t((writing ? 1 : 0) | 3 << 1);  // a disk error in the data area
    if (setup.dos_major >= 3) info |= 0x38;                // fail, retry and ignore allowed
    set(UC_X86_REG_AX, uint16_t(info << 8 | drive));
    set(UC_X86_REG_DI, f.fault.code);
    set(UC_X86_REG_BP, low::dos_segment);
    set(UC_X86_REG_SI, low::device_header);
    in_critical = true;
    call_ending_critical.reset();
    raise(0x24, Machine::rom_segment, uint16_t(rom::continuations + rom::after_critical_handler * rom::stub_size));
}

void Machine::Impl::after_critical()
{
    if (!in_critical && call_ending_critical)
        note("DOS call " + hex(*call_ending_critical) + " inside the INT 24h handler");
    in_critical = false;
    call_ending_critical.reset();
    uint8_t answer = al();
    for (int r : {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_SI,
                  UC_X86_REG_DI, UC_X86_REG_BP, UC_X86_REG_DS, UC_X86_REG_ES})
        set(r, pop());
    if (reg(UC_X86_REG_SP) != critical_pending.sp) note("INT 24h handler returned with a moved stack");
    set(UC_X86_REG_SP, critical_pending.sp);
    FaultState& f = *critical_pending.fault;
    uint16_t call = critical_pending.call;
    uint8_t fn = uint8_t(call >> 8 ? call >> 8 : call);
    if (answer == 3 && setup.dos_major < 3) answer = 2;  // DOS 2 knows no fail
    switch (answer) {
    case 0:  // ignore: the request reports success and nothing is done
        ok(fn == 0x3F || fn == 0x40 ? reg(UC_X86_REG_CX) : reg(UC_X86_REG_AX));
        return;
    case 1:
        if (f.left > 0) {
            critical_error(call, f);
        } else if (fn == 0x40) {
            write_file(nullptr);
        } else {
            dos(call);
        }
        return;
    case 3: fail(0x53); return;  // "fail on INT 24h"
    default: terminate(0, 2); return;
    }
}

}  // namespace machine
