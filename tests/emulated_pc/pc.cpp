// The engine, memory, real-mode interrupt dispatch and the run loop.
#include <cstring>
#include <stdexcept>
#include "machine_impl.hpp"

namespace machine {

namespace {

constexpr uint32_t memory_size = 0x110000;  // 1 MiB and the wrap-around above it
constexpr uint32_t never = 0x1FFFFF;        // an `until` no code reaches
constexpr uint16_t flag_cf = 0x0001, flag_tf = 0x0100, flag_if = 0x0200;

void intr_hook(uc_engine*, uint32_t intno, void* m) { static_cast<Machine::Impl*>(m)->on_interrupt(intno); }
[[gnu::no_sanitize("address", "undefined")]] void code_hook(uc_engine*, uint64_t address, uint32_t, void* m)
{
    static_cast<Machine::Impl*>(m)->on_code(address);
}
void out_hook(uc_engine*, uint32_t port, int, uint32_t value, void* m)
{
    static_cast<Machine::Impl*>(m)->port_out(uint16_t(port), uint8_t(value));
}
uint32_t in_hook(uc_engine*, uint32_t port, int, void* m) { return static_cast<const Machine::Impl*>(m)->port_in(uint16_t(port)); }

void check(uc_err e, const char* what)
{
    if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

}  // namespace

Machine::Impl::Impl(const Scenario& s) : setup(s), drives(s)
{
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), "uc_open");
    check(uc_mem_map(uc, 0, memory_size, UC_PROT_ALL), "uc_mem_map");

    // ROM: a stub per vector; the keyboard interrupt's stub issues INT 1Bh
    // after its own service, as the BIOS does on Ctrl-Break, and goes on
    // to a continuation that stores what a BIOS stores after it.
    for (unsigned n = 0; n < 256; ++n) {
        uint32_t at = linear(Machine::rom_segment, uint16_t(n * rom::stub_size));
        if (n == 9) {
            const uint16_t to = uint16_t(rom::continuations + rom::after_keyboard_irq * rom::stub_size - (n * rom::stub_size + 7));
            uint8_t stub[] = {0xCD, 0x09, 0xCD, 0x1B, 0xE9, uint8_t(to), uint8_t(to >> 8)};
            write(at, stub, sizeof stub);
        } else {
            uint8_t stub[] = {0xCD, uint8_t(n), 0xCF};
            write(at, stub, sizeof stub);
        }
        set_vec(uint8_t(n), {uint16_t(n * rom::stub_size), Machine::rom_segment});
    }
    for (unsigned k = 0; k < rom::count; ++k) {
        uint8_t stub[] = {0xCD, 0xF0, 0xCF};
        write(linear(Machine::rom_segment, uint16_t(rom::continuations + k * rom::stub_size)), stub, 3);
    }
    uint8_t console_int[] = {0xCD, 0x16};
    for (uint16_t stub : {rom::console_stub, rom::status_stub, rom::break_key_stub})
        write(linear(Machine::rom_segment, stub), console_int, 2);
    wr16(0x413, 640);  // BIOS data area: memory size in KB

    for (const Fault& f : s.faults) faults.push_back({f, f.repeats});
    breaks = s.breaks;
    breaks_done.assign(breaks.size(), false);
    keys.assign(s.keys.begin(), s.keys.end());
    input = s.input;
    init_memory();
    init_shell();

    uc_hook h;
    check(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(intr_hook), this, 1, 0), "hook");
    check(uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(code_hook), this, 1, 0), "hook");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(out_hook), this, 1, 0, UC_X86_INS_OUT), "hook");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(in_hook), this, 1, 0, UC_X86_INS_IN), "hook");
}

Machine::Impl::~Impl() { uc_close(uc); }

// ------------------------------------------------------------ memory

uint8_t Machine::Impl::rd8(uint32_t a) const
{
    uint8_t v = 0;
    read(a, &v, 1);
    return v;
}

uint16_t Machine::Impl::rd16(uint32_t a) const { return uint16_t(rd8(a) | rd8(a + 1) << 8); }
void Machine::Impl::wr8(uint32_t a, uint8_t v) { write(a, &v, 1); }

void Machine::Impl::wr16(uint32_t a, uint16_t v)
{
    uint8_t b[] = {uint8_t(v), uint8_t(v >> 8)};
    write(a, b, 2);
}

void Machine::Impl::read(uint32_t a, void* to, size_t n) const
{
    std::memset(to, 0, n);
    if (a < memory_size) uc_mem_read(uc, a, to, std::min<size_t>(n, memory_size - a));
}

void Machine::Impl::write(uint32_t a, const void* from, size_t n)
{
    if (a < memory_size) uc_mem_write(uc, a, from, std::min<size_t>(n, memory_size - a));
}

std::string Machine::Impl::read_asciz(uint16_t seg, uint16_t off, size_t max) const
{
    std::string s;
    for (size_t i = 0; i < max; ++i) {
        uint8_t c = rd8(linear(seg, uint16_t(off + i)));
        if (c == 0) break;
        s += char(c);
    }
    return s;
}

uint16_t Machine::Impl::reg(int r) const { return uint16_t(reg32(r)); }

uint32_t Machine::Impl::reg32(int r) const
{
    uint32_t v = 0;
    uc_reg_read(uc, r, &v);
    return v;
}

void Machine::Impl::set(int r, uint32_t v)
{
    if (r == UC_X86_REG_AX || r == UC_X86_REG_BX || r == UC_X86_REG_CX || r == UC_X86_REG_DX ||
        r == UC_X86_REG_SI || r == UC_X86_REG_DI || r == UC_X86_REG_BP || r == UC_X86_REG_SP ||
        r == UC_X86_REG_IP) {
        uint16_t w = uint16_t(v);
        uc_reg_write(uc, r, &w);
        return;
    }
    uc_reg_write(uc, r, &v);
}

void Machine::Impl::push(uint16_t v)
{
    uint16_t sp = uint16_t(reg(UC_X86_REG_SP) - 2);
    set(UC_X86_REG_SP, sp);
    wr16(linear(reg(UC_X86_REG_SS), sp), v);
}

uint16_t Machine::Impl::pop()
{
    uint16_t sp = reg(UC_X86_REG_SP);
    uint16_t v = rd16(linear(reg(UC_X86_REG_SS), sp));
    set(UC_X86_REG_SP, uint16_t(sp + 2));
    return v;
}

FarPtr Machine::Impl::vec(uint8_t n) const { return {rd16(n * 4u), rd16(n * 4u + 2)}; }

void Machine::Impl::set_vec(uint8_t n, FarPtr p)
{
    wr16(n * 4u, p.offset);
    wr16(n * 4u + 2, p.segment);
}

// Code already translated would run on unchanged after new bytes are loaded.
void Machine::Impl::flush_code(uint32_t begin, uint32_t end)
{
    uc_ctl_remove_cache(uc, uint64_t(begin), uint64_t(end));
    forget_decoding(begin, end);
}

// ------------------------------------------------------------ dispatch

void Machine::Impl::raise(uint8_t n, uint16_t ret_cs, uint16_t ret_ip)
{
    uint16_t flags = reg(UC_X86_REG_FLAGS);
    push(flags);
    push(ret_cs);
    push(ret_ip);
    set(UC_X86_REG_FLAGS, flags & ~(flag_if | flag_tf));
    FarPtr to = vec(n);
    jump(to.segment, to.offset);
}

void Machine::Impl::jump(uint16_t cs, uint16_t ip)
{
    set(UC_X86_REG_CS, cs);
    set(UC_X86_REG_IP, ip);
}

void Machine::Impl::stop(Ending e)
{
    out.ending = e;
    stopping = true;
    resume_cs = reg(UC_X86_REG_CS);
    resume_ip = reg(UC_X86_REG_IP);
    uc_emu_stop(uc);
}

void Machine::Impl::crash(uint16_t cs, uint16_t ip, std::string reason)
{
    out.crash_at = {ip, cs};
    out.crash_reason = std::move(reason);
    stop(Ending::crashed);
    resume_cs = cs;
    resume_ip = ip;
}

uint16_t Machine::Impl::frame_flags() const
{
    return rd16(linear(reg(UC_X86_REG_SS), uint16_t(reg(UC_X86_REG_SP) + 4)));
}

void Machine::Impl::set_frame_flags(uint16_t f) { wr16(linear(reg(UC_X86_REG_SS), uint16_t(reg(UC_X86_REG_SP) + 4)), f); }

void Machine::Impl::ok(uint16_t ax)
{
    set(UC_X86_REG_AX, ax);
    ok();
}

void Machine::Impl::ok() { set_frame_flags(frame_flags() & ~flag_cf); }

void Machine::Impl::fail(uint16_t code)
{
    set(UC_X86_REG_AX, code);
    set_frame_flags(frame_flags() | flag_cf);
}

void Machine::Impl::on_interrupt(uint32_t intno)
{
    uint16_t cs = reg(UC_X86_REG_CS), ip = reg(UC_X86_REG_IP);
    if (cs == Machine::rom_segment && ip >= 2) {
        uint16_t at = uint16_t(ip - 2);
        if (at < rom::continuations && at % rom::stub_size == 0 && at / rom::stub_size == intno) {
            switch (intno) {
            case 0x00: {
                uint32_t frame = linear(reg(UC_X86_REG_SS), reg(UC_X86_REG_SP));
                crash(rd16(frame + 2), rd16(frame), "divide error");
                return;
            }
            case 0x06: {
                uint32_t frame = linear(reg(UC_X86_REG_SS), reg(UC_X86_REG_SP));
                crash(rd16(frame + 2), rd16(frame), "invalid opcode");
                return;
            }
            case 0x09: keyboard_irq(); return;
            case 0x10:
                if (ah() == 0x0E) console_out(al());
                return;
            case 0x16: bios_keyboard(); return;
            case 0x1B: bios_break(); return;
            case 0x20: terminate(0, 0); return;
            case 0x21: dos_service(); return;
            case 0x23: terminate(0, 1); return;  // the shell's Ctrl-C exit: end the program
            case 0x24: set_al(setup.critical_answer); return;
            case 0x27: terminate(0, 3, uint16_t((reg(UC_X86_REG_DX) + 15) / 16)); return;
            default: return;  // the stub's IRET: nothing to do, as a BIOS's dummy handler
            }
        }
        if (at >= rom::continuations && at % rom::stub_size == 0) {
            switch ((at - rom::continuations) / rom::stub_size) {
            case rom::after_break_handler: after_ctrl_c(); return;
            case rom::after_critical_handler: after_critical(); return;
            case rom::caller_stub_done: stop(Ending::terminated); return;
            case rom::console_key: after_console_key(); return;
            case rom::after_keyboard_irq: after_keyboard_irq(); return;
            case rom::console_status: after_console_status(); return;
            case rom::console_break_key: after_console_break_key(); return;
            }
        }
    }
    if (intno == 0x16) {
        program_key_request(ip);
        return;
    }
    raise(uint8_t(intno), cs, ip);
}

// Every instruction passes here before it runs. The common case (no event
// due, no watch on, no key request returning) only counts and measures;
// everything else takes the slow path, which checks as before. These few
// compares of the machine's own fields go unsanitized: the checks doubled
// their cost on every instruction.
[[gnu::no_sanitize("address", "undefined")]] void Machine::Impl::on_code(uint64_t address)
{
    ++count;
    const size_t open = open_requests.size();
    if (address < 0x500 || count >= attention_at || setup.processor < 386 || watching || irq_pending ||
        (open && address == open_requests[open - 1].return_linear)) [[unlikely]] {
        on_code_slow(uint32_t(address));
        return;
    }
    if (branch.taken) resolve_branch(uint32_t(address));
    const bool in_range = address >= range_begin && address < range_end;
    range_hits += in_range;
    if (in_range || audited.size()) measure(uint32_t(address), in_range);
}

// Out of line, so the common path keeps a small frame (the sanitizers
// poison and clear a function's whole frame on every call).
[[gnu::noinline]] void Machine::Impl::on_code_slow(uint32_t address)
{
    if (address < 0x500) {
        uint16_t cs = reg(UC_X86_REG_CS);
        crash(cs, uint16_t(address - cs * 16u), "code run inside the vector table");
        return;
    }
    if (branch.taken) resolve_branch(address);
    if (setup.processor < 386) older_processor_flags(address);
    const bool in_range = address >= range_begin && address < range_end;
    range_hits += in_range;
    if (watching && reg(UC_X86_REG_SS) == watch_ss) {
        uint16_t depth = uint16_t(watch_top - reg(UC_X86_REG_SP));
        if (depth < 0x8000 && depth > deepest) deepest = depth;
    }
    if (!open_requests.empty() && address == open_requests.back().return_linear &&
        reg(UC_X86_REG_SP) == open_requests.back().sp) {
        KeyRequest& r = out.key_requests[open_requests.back().index];
        r.returned_at = count - 1;
        r.ax_out = reg(UC_X86_REG_AX);
        r.in_range = range_hits - open_requests.back().range_at_issue;
        open_requests.pop_back();
    }
    // A break due after n instructions arrives before instruction n + 1.
    for (size_t i = 0; i < breaks.size(); ++i)
        if (!breaks_done[i] && breaks[i].at_instruction && count - 1 - run_start >= breaks[i].at_instruction) {
            breaks_done[i] = true;
            irq_pending = true;
        }
    attention_at = next_attention();
    bool deliver = irq_pending && (reg(UC_X86_REG_FLAGS) & flag_if);
    if (count > budget_end || deliver) {
        // Stopped before this instruction runs; it is counted again then.
        --count;
        uint16_t cs = reg(UC_X86_REG_CS);
        stop(deliver ? out.ending : Ending::out_of_budget);
        resume_cs = cs;
        resume_ip = uint16_t(address - cs * 16u);
        if (deliver) stopping = false;
        return;
    }
    if (in_range || !audited.empty()) measure(address, in_range);
}

// The first count at which the code hook must look at breaks or the budget.
uint64_t Machine::Impl::next_attention() const
{
    uint64_t at = budget_end + 1;
    for (size_t i = 0; i < breaks.size(); ++i)
        if (!breaks_done[i] && breaks[i].at_instruction)
            at = std::min(at, run_start + breaks[i].at_instruction + 1);
    return at;
}

// An 8086 stores flag bits 12-15 as ones, a 286 in real mode as zeros.
void Machine::Impl::older_processor_flags(uint64_t address)
{
    if (fix_pushf) {
        fix_pushf = false;
        uint32_t top = linear(reg(UC_X86_REG_SS), reg(UC_X86_REG_SP));
        uint16_t f = rd16(top);
        wr16(top, setup.processor <= 186 ? (f | 0xF000) : (f & 0x0FFF));
    }
    fix_pushf = rd8(uint32_t(address)) == 0x9C;
}

Outcome Machine::Impl::run()
{
    std::vector<KeyRequest> requests = std::move(out.key_requests);
    out = Outcome{};
    out.key_requests = std::move(requests);
    run_start = count;
    budget_end = count + setup.budget;
    attention_at = next_attention();
    if (!has_program) {
        out.ending = Ending::terminated;
        return observe();
    }
    for (;;) {
        stopping = false;
        set(UC_X86_REG_CS, resume_cs);
        uc_err e = uc_emu_start(uc, linear(resume_cs, resume_ip), never, 0, 0);
        if (e != UC_ERR_OK) {
            crash(resume_cs, resume_ip, uc_strerror(e));
            uint16_t cs = reg(UC_X86_REG_CS);
            out.crash_at = {reg(UC_X86_REG_IP), cs};
            break;
        }
        if (stopping) break;
        if (irq_pending) {
            irq_pending = false;
            set(UC_X86_REG_CS, resume_cs);
            set(UC_X86_REG_IP, resume_ip);
            raise(9, resume_cs, resume_ip);
            resume_cs = reg(UC_X86_REG_CS);
            resume_ip = reg(UC_X86_REG_IP);
            continue;
        }
        // The engine ends a run at HLT; nothing would ever wake this PC.
        uint16_t cs = reg(UC_X86_REG_CS), ip = reg(UC_X86_REG_IP);
        bool halted = rd8(linear(cs, uint16_t(ip - 1))) == 0xF4;
        crash(cs, uint16_t(halted ? ip - 1 : ip), halted ? "halted" : "left the emulator");
        break;
    }
    if (out.ending != Ending::waiting_for_key && out.ending != Ending::out_of_budget &&
        out.ending != Ending::crashed)
        has_program = !processes.empty();
    if (out.ending == Ending::crashed) has_program = false;
    out.instructions = count - run_start;
    return observe();
}

const Outcome& Machine::Impl::observe()
{
    out.files = drives.list();
    out.memory = chain();
    for (unsigned n = 0; n < 256; ++n) out.vectors.push_back(vec(uint8_t(n)));
    return out;
}

}  // namespace machine
