// The public face: Machine's methods, run(Scenario) and the built images.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include "machine_impl.hpp"

#ifndef KEYQUILL_DOS_DIR
#error "KEYQUILL_DOS_DIR names the folder of the built DOS images"
#endif

namespace machine {

std::string_view name(Ending e)
{
    switch (e) {
    case Ending::terminated: return "terminated";
    case Ending::stayed_resident: return "stayed resident";
    case Ending::waiting_for_key: return "waiting for a key";
    case Ending::out_of_budget: return "out of budget";
    case Ending::crashed: return "crashed";
    }
    return "?";
}

const File* Outcome::file(std::string_view path) const
{
    for (const File& f : files)
        if (f.path == path) return &f;
    return nullptr;
}

std::vector<uint8_t> image(std::string_view name)
{
    std::string path = std::string(KEYQUILL_DOS_DIR) + "/" + std::string(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("no built image " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

File dos_file(std::string_view name, char drive)
{
    return File{std::string(1, drive) + ":\\" + std::string(name), image(name)};
}

Outcome run(const Scenario& scenario)
{
    Machine m(scenario);
    if (scenario.program.empty()) return m.run();
    if (uint16_t e = m.start(scenario.program, scenario.tail)) {
        Outcome o;
        o.crash_reason = "cannot load " + scenario.program + ": DOS code " + std::to_string(e);
        o.files = m.files();
        return o;
    }
    return m.run();
}

Machine::Machine(const Scenario& scenario) : impl_(new Impl(scenario)) {}
Machine::~Machine() { delete impl_; }

uint16_t Machine::start(std::string_view program, std::string_view tail)
{
    Impl& m = *impl_;
    if (m.has_program) throw std::logic_error("a program is still running");
    m.processes.clear();  // what a crashed program left
    std::vector<uint8_t> bytes;
    uint8_t fcb1[16], fcb2[16];
    m.tail_and_fcbs(tail, bytes, fcb1, fcb2);
    m.set_vec(0x22, {uint16_t(0x22 * rom::stub_size), rom_segment});
    Registers regs;
    if (uint16_t e = m.load(std::string(program), 0, bytes, fcb1, fcb2, low::shell_psp, regs)) return e;
    m.processes.back().root = true;
    m.last_psp = m.processes.back().psp;
    m.apply(regs);
    m.has_program = true;
    return 0;
}

Outcome Machine::run() { return impl_->run(); }

void Machine::add_keys(const std::vector<uint16_t>& keys) { impl_->keys.insert(impl_->keys.end(), keys.begin(), keys.end()); }
void Machine::add_input(std::string_view bytes) { impl_->input += bytes; }
void Machine::add_fault(const Fault& fault) { impl_->faults.push_back({fault, fault.repeats}); }

void Machine::add_break(const Break& at)
{
    Break b = at;
    // An instruction count here counts from the next run's start.
    impl_->breaks.push_back(b);
    impl_->breaks_done.push_back(false);
}

Registers Machine::interrupt(uint8_t n, const Registers& in)
{
    Impl& m = *impl_;
    // A program waiting for a key keeps its registers for when it runs on.
    bool had = m.has_program;
    uint16_t cs = m.resume_cs, ip = m.resume_ip;
    uc_context* saved = nullptr;
    uc_context_alloc(m.uc, &saved);
    uc_context_save(m.uc, saved);
    uint8_t stub[] = {0xCD, n};
    uint32_t at = Impl::linear(rom_segment, rom::caller_stub);
    m.write(at, stub, 2);
    m.flush_code(at, at + 2);
    Registers r = in;
    r.cs = rom_segment;
    r.ip = rom::caller_stub;
    m.apply(r);
    m.has_program = true;
    m.last = m.run();
    Registers back;
    back.eax = m.reg32(UC_X86_REG_EAX);
    back.ebx = m.reg32(UC_X86_REG_EBX);
    back.ecx = m.reg32(UC_X86_REG_ECX);
    back.edx = m.reg32(UC_X86_REG_EDX);
    back.esi = m.reg32(UC_X86_REG_ESI);
    back.edi = m.reg32(UC_X86_REG_EDI);
    back.ebp = m.reg32(UC_X86_REG_EBP);
    back.esp = m.reg32(UC_X86_REG_ESP);
    back.eflags = m.reg32(UC_X86_REG_EFLAGS);
    back.cs = m.reg(UC_X86_REG_CS);
    back.ds = m.reg(UC_X86_REG_DS);
    back.es = m.reg(UC_X86_REG_ES);
    back.fs = m.reg(UC_X86_REG_FS);
    back.gs = m.reg(UC_X86_REG_GS);
    back.ss = m.reg(UC_X86_REG_SS);
    back.ip = m.reg(UC_X86_REG_IP);
    uc_context_restore(m.uc, saved);
    uc_context_free(saved);
    m.has_program = had;
    m.resume_cs = cs;
    m.resume_ip = ip;
    return back;
}

const Outcome& Machine::last_outcome() const { return impl_->last; }

void Machine::count_range(uint32_t begin, uint32_t end)
{
    impl_->range_begin = begin;
    impl_->range_end = end;
    impl_->range_hits = 0;
    impl_->range_clocks = 0;
    impl_->range_decoded.assign(end > begin ? end - begin : 0, {});
}

uint64_t Machine::range_count() const { return impl_->range_hits; }
uint64_t Machine::range_clocks() const { return impl_->range_clocks; }

void Machine::watch_stack(uint16_t ss, uint16_t top)
{
    impl_->watching = true;
    impl_->watch_ss = ss;
    impl_->watch_top = top;
    impl_->deepest = 0;
}

uint16_t Machine::stack_depth() const { return impl_->deepest; }
uint64_t Machine::instructions() const { return impl_->count; }
std::vector<File> Machine::files() const { return impl_->drives.list(); }

std::optional<File> Machine::file(std::string_view path) const
{
    for (File& f : files())
        if (f.path == path) return f;
    return std::nullopt;
}

std::vector<Block> Machine::memory_chain() const { return impl_->chain(); }
FarPtr Machine::vector(uint8_t n) const { return impl_->vec(n); }
void Machine::set_vector(uint8_t n, FarPtr target) { impl_->set_vec(n, target); }
uint8_t Machine::byte(uint16_t segment, uint16_t offset) const { return impl_->rd8(Impl::linear(segment, offset)); }
uint16_t Machine::word(uint16_t segment, uint16_t offset) const { return impl_->rd16(Impl::linear(segment, offset)); }

std::vector<uint8_t> Machine::bytes(uint16_t segment, uint16_t offset, size_t count) const
{
    std::vector<uint8_t> b(count);
    impl_->read(Impl::linear(segment, offset), b.data(), count);
    return b;
}

void Machine::poke(uint16_t segment, uint16_t offset, const std::vector<uint8_t>& data)
{
    uint32_t at = Impl::linear(segment, offset);
    impl_->write(at, data.data(), data.size());
    impl_->flush_code(at, at + uint32_t(data.size()));
}

uint16_t Machine::current_psp() const { return impl_->current().psp; }
uint16_t Machine::last_program_psp() const { return impl_->last_psp; }

}  // namespace machine
