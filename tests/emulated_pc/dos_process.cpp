// Programs: the PSP as DOS builds it, .COM and MZ .EXE loading, 4B00h and
// termination (vectors 22h-24h back from the PSP, memory and handles freed).
#include <algorithm>
#include <cctype>
#include <cstring>
#include "machine_impl.hpp"

namespace machine {

namespace {

constexpr uint16_t flag_cf = 0x0001;

bool fcb_terminator(uint8_t c)
{
    return c <= ' ' || std::strchr("\"./[]:|<>+=;,", c) != nullptr;
}

// DOS's parse of one file name into an FCB (29h with leading separators
// skipped), as COMMAND.COM fills the PSP's two FCBs. Returns the drive flag
// DOS puts in AL or AH at start: FFh for a drive that does not exist.
uint8_t parse_fcb(const Drives& drives, const uint8_t*& p, const uint8_t* end, uint8_t* fcb)
{
    std::memset(fcb, 0, 16);
    std::memset(fcb + 1, ' ', 11);
    while (p < end && (*p == ' ' || *p == '\t' || std::strchr(":.;,=+", *p))) ++p;
    uint8_t flag = 0;
    if (end - p >= 2 && p[1] == ':' && std::isalpha(p[0])) {
        char d = char(std::toupper(p[0]));
        fcb[0] = uint8_t(d - 'A' + 1);
        if (!drives.drive_exists(d)) flag = 0xFF;
        p += 2;
    }
    auto field = [&](uint8_t* to, int size) {
        int i = 0;
        while (p < end && !fcb_terminator(*p)) {
            if (*p == '*') {
                while (i < size) to[i++] = '?';
            } else if (i < size) {
                to[i++] = uint8_t(std::toupper(*p));
            }
            ++p;
        }
    };
    field(fcb + 1, 8);
    if (p < end && *p == '.') {
        ++p;
        field(fcb + 9, 3);
    }
    return flag;
}

}  // namespace

Process& Machine::Impl::current() { return processes.empty() ? shell : processes.back(); }

void Machine::Impl::init_shell()
{
    // The shell's PSP and environment stand in for COMMAND.COM's.
    uint32_t psp = linear(low::shell_psp, 0);
    wr16(psp, 0x20CD);
    wr16(psp + 0x16, low::shell_psp);
    wr16(psp + 0x2C, low::shell_environment);
    uint32_t env = linear(low::shell_environment, 0);
    for (const std::string& s : setup.environment) {
        write(env, s.c_str(), s.size() + 1);
        env += uint32_t(s.size() + 1);
    }
    wr8(env, 0);
    shell.psp = low::shell_psp;
    shell.handles = {0, 0, 0, 1, 2};
    files_open = {{nullptr, "CON", 2, 0, false, 1000}, {nullptr, "AUX", 2, 0, false, 1000},
                  {nullptr, "PRN", 1, 0, false, 1000}};
    // INT 24h's BP:SI: a block device's header (attribute bit 15 clear).
    uint32_t dev = linear(low::dos_segment, low::device_header);
    wr16(dev, 0xFFFF);
    wr16(dev + 2, 0xFFFF);
    wr16(dev + 4, 0x0000);
}

void Machine::Impl::tail_and_fcbs(std::string_view text, std::vector<uint8_t>& tail, uint8_t* fcb1, uint8_t* fcb2)
{
    size_t n = std::min<size_t>(text.size(), 126);
    tail.assign(1, uint8_t(n));
    tail.insert(tail.end(), text.begin(), text.begin() + long(n));
    tail.push_back('\r');
    const uint8_t* p = tail.data() + 1;
    const uint8_t* end = p + n;
    fcb_flags = parse_fcb(drives, p, end, fcb1);
    fcb_flags = uint16_t(fcb_flags | parse_fcb(drives, p, end, fcb2) << 8);
}

uint16_t Machine::Impl::load(const std::string& path, uint16_t env_from, const std::vector<uint8_t>& tail,
                             const uint8_t* fcb1, const uint8_t* fcb2, uint16_t parent, Registers& start)
{
    std::string full = drives.full_path(path);
    if (full.empty() || !drives.directory_exists(full)) return 3;
    auto file = drives.find(full);
    if (!file) return 2;
    const std::vector<uint8_t>& data = file->data;
    bool exe = data.size() >= 28 && ((data[0] == 'M' && data[1] == 'Z') || (data[0] == 'Z' && data[1] == 'M'));
    auto hw = [&](size_t at) { return uint16_t(data[at] | data[at + 1] << 8); };

    // The environment: the parent's strings (or the block the caller names),
    // and on DOS 3 a count word and the program's full name after them.
    uint16_t env_seg = env_from ? env_from : rd16(linear(parent, 0x2C));
    std::vector<uint8_t> env;
    for (uint32_t a = linear(env_seg, 0); env.size() < 0x8000; ++a) {
        env.push_back(rd8(a));
        if (env.size() >= 2 && env[env.size() - 1] == 0 && env[env.size() - 2] == 0) break;
        if (env.size() == 1 && env[0] == 0) {  // an empty environment
            env.push_back(0);
            break;
        }
    }
    if (setup.dos_major >= 3) {
        env.push_back(1);
        env.push_back(0);
        env.insert(env.end(), full.begin(), full.end());
        env.push_back(0);
    }
    uint16_t error, largest;
    uint16_t env_block = allocate(uint16_t((env.size() + 15) / 16), 8, error, largest);
    if (error) return error;
    write(linear(env_block, 0), env.data(), env.size());

    uint32_t load_size = uint32_t(data.size()), image_at = 0;
    uint16_t paragraphs;
    if (exe) {
        uint32_t pages = hw(4), last = hw(2);
        uint32_t image = pages * 512 - (last ? 512 - last : 0);
        image_at = uint32_t(hw(8)) * 16;
        if (image_at > data.size() || image < image_at) {
            release(env_block);
            return 11;
        }
        load_size = std::min<uint32_t>(image, uint32_t(data.size())) - image_at;
        uint32_t load_paras = (load_size + 15) / 16;
        uint32_t need = 0x10 + load_paras + hw(0x0A), want = 0x10 + load_paras + hw(0x0C);
        uint16_t free = largest_free();
        if (free < need) {
            release(env_block);
            return 8;
        }
        paragraphs = uint16_t(std::min<uint32_t>(std::min<uint32_t>(free, want), 0xFFFF));
    } else {
        paragraphs = largest_free();  // a .COM gets the largest block
        if (uint32_t(paragraphs) * 16 < 0x100 + load_size + 2) {
            release(env_block);
            return 8;
        }
    }
    uint16_t psp = allocate(paragraphs, 8, error, largest);
    if (error) {
        release(env_block);
        return error;
    }
    set_owner(env_block, psp);
    set_owner(psp, psp);

    uint32_t base = linear(psp, 0);
    std::vector<uint8_t> zero(256, 0);
    write(base, zero.data(), zero.size());
    wr16(base, 0x20CD);
    wr16(base + 2, uint16_t(psp + paragraphs));
    wr8(base + 5, 0x9A);  // CP/M-style far call into DOS
    wr16(base + 6, uint16_t(0x21 * rom::stub_size));
    wr16(base + 8, Machine::rom_segment);
    for (int i = 0; i < 3; ++i) {
        FarPtr v = vec(uint8_t(0x22 + i));
        wr16(base + 0x0A + 4 * i, v.offset);
        wr16(base + 0x0C + 4 * i, v.segment);
    }
    wr16(base + 0x16, parent);
    for (int i = 0; i < 20; ++i) wr8(base + 0x18 + i, 0xFF);
    wr16(base + 0x2C, env_block);
    wr16(base + 0x32, 20);
    wr16(base + 0x34, 0x18);
    wr16(base + 0x36, psp);
    wr8(base + 0x50, 0xCD);
    wr8(base + 0x51, 0x21);
    wr8(base + 0x52, 0xCB);
    write(base + 0x5C, fcb1, 16);
    write(base + 0x6C, fcb2, 16);
    write(base + 0x80, tail.data(), std::min<size_t>(tail.size(), 128));

    start = Registers{};
    start.eax = fcb_flags;
    start.ds = start.es = psp;
    if (exe) {
        uint16_t start_seg = uint16_t(psp + 0x10);
        write(linear(start_seg, 0), data.data() + image_at, load_size);
        uint16_t relocations = hw(6), table = hw(0x18);
        for (uint16_t i = 0; i < relocations && table + 4u * i + 4 <= data.size(); ++i) {
            uint32_t at = linear(uint16_t(start_seg + hw(table + 4u * i + 2)), hw(table + 4u * i));
            wr16(at, uint16_t(rd16(at) + start_seg));
        }
        start.cs = uint16_t(start_seg + hw(0x16));
        start.ip = hw(0x14);
        start.ss = uint16_t(start_seg + hw(0x0E));
        start.esp = hw(0x10);
    } else {
        write(base + 0x100, data.data(), data.size());
        uint32_t top = std::min<uint32_t>(0x10000, uint32_t(paragraphs) * 16) - 2;
        wr16(base + top, 0);  // a RET at the end reaches INT 20h at PSP:0
        start.cs = start.ss = psp;
        start.ip = 0x100;
        start.esp = top;
    }
    flush_code(base, base + uint32_t(paragraphs) * 16);
    uint32_t block_end = base + uint32_t(paragraphs) * 16;
    // Of KEYQUILL.EXE only the installer segment runs: the whole load image is watched.
    if (exe) audit_load(full, psp, block_end, base + 0x100, base + 0x100 + load_size, linear(start.cs, 0));
    else audit_load(full, psp, block_end, base + 0x100, base + 0x100 + load_size, base);

    Process p;
    p.psp = psp;
    p.parent = parent;
    for (int h : current().handles) {
        p.handles.push_back(h);
        if (h >= 0) ++files_open[size_t(h)].users;
    }
    for (size_t h = 0; h < p.handles.size() && h < 20; ++h)
        if (p.handles[h] >= 0) wr8(base + 0x18 + uint32_t(h), uint8_t(p.handles[h]));
    processes.push_back(p);
    return 0;
}

void Machine::Impl::apply(const Registers& r)
{
    set(UC_X86_REG_EAX, r.eax);
    set(UC_X86_REG_EBX, r.ebx);
    set(UC_X86_REG_ECX, r.ecx);
    set(UC_X86_REG_EDX, r.edx);
    set(UC_X86_REG_ESI, r.esi);
    set(UC_X86_REG_EDI, r.edi);
    set(UC_X86_REG_EBP, r.ebp);
    set(UC_X86_REG_ESP, r.esp);
    set(UC_X86_REG_EFLAGS, r.eflags);
    set(UC_X86_REG_DS, r.ds);
    set(UC_X86_REG_ES, r.es);
    set(UC_X86_REG_FS, r.fs);
    set(UC_X86_REG_GS, r.gs);
    set(UC_X86_REG_SS, r.ss);
    jump(r.cs, r.ip);
    resume_cs = r.cs;
    resume_ip = r.ip;
}

void Machine::Impl::exec()
{
    std::string name = read_asciz(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
    uint32_t block = linear(reg(UC_X86_REG_ES), reg(UC_X86_REG_BX));
    uint16_t env = rd16(block);
    std::vector<uint8_t> tail(128);
    read(linear(rd16(block + 4), rd16(block + 2)), tail.data(), 128);
    uint8_t fcb1[16], fcb2[16];
    read(linear(rd16(block + 8), rd16(block + 6)), fcb1, 16);
    read(linear(rd16(block + 12), rd16(block + 10)), fcb2, 16);
    fcb_flags = 0;

    uint16_t ss = reg(UC_X86_REG_SS), sp = reg(UC_X86_REG_SP);
    uint32_t frame = linear(ss, sp);
    FarPtr old22 = vec(0x22);
    set_vec(0x22, {rd16(frame), rd16(frame + 2)});  // the child ends back after this request
    Registers start;
    if (uint16_t e = load(name, env, tail, fcb1, fcb2, current().psp, start)) {
        set_vec(0x22, old22);
        return fail(e);
    }
    Process& child = processes.back();
    child.parent_ss = ss;
    child.parent_sp = uint16_t(sp + 6);
    child.parent_flags = rd16(frame + 4);
    wr16(linear(processes[processes.size() - 2].psp, 0x2E), sp);
    wr16(linear(processes[processes.size() - 2].psp, 0x30), ss);
    apply(start);
}

void Machine::Impl::terminate(uint8_t code, uint8_t type, uint16_t keep)
{
    if (processes.empty()) {
        stop(Ending::terminated);
        return;
    }
    Process p = processes.back();
    uint32_t psp = linear(p.psp, 0);
    if (type == 3) {
        uint16_t largest;
        resize(p.psp, std::max<uint16_t>(keep, 6), largest);
        audit_forget(psp + std::max<uint16_t>(keep, 6) * 16u, psp + 0x100000);
        out.resident_paragraphs = keep;
    } else {
        for (size_t h = 0; h < p.handles.size(); ++h)
            if (p.handles[h] >= 0) close_handle(p, h);
        release_owned(p.psp);
        audit_release(p.psp);
    }
    for (int i = 0; i < 3; ++i) set_vec(uint8_t(0x22 + i), {rd16(psp + 0x0A + 4 * i), rd16(psp + 0x0C + 4 * i)});
    processes.pop_back();
    child_exit = uint16_t(type << 8 | code);
    in_critical = false;
    if (p.root) {
        open_requests.clear();
        out.exit_code = code;
        out.termination_type = type;
        stop(type == 3 ? Ending::stayed_resident : Ending::terminated);
        return;
    }
    if (setup.dos_major >= 3) {
        set(UC_X86_REG_SS, p.parent_ss);
        set(UC_X86_REG_SP, p.parent_sp);
        set(UC_X86_REG_BX, 0xDB0B);
        set(UC_X86_REG_DX, 0xDD0D);
    } else {
        // DOS 2 returns on its own stack with every register but CS:IP lost.
        set(UC_X86_REG_SS, low::dos_segment);
        set(UC_X86_REG_SP, low::dos2_exec_sp);
        int junk[] = {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX,
                      UC_X86_REG_SI, UC_X86_REG_DI, UC_X86_REG_BP};
        for (int r : junk) set(r, 0xD0D2);
        set(UC_X86_REG_DS, low::dos_segment);
        set(UC_X86_REG_ES, low::dos_segment);
    }
    set(UC_X86_REG_FLAGS, p.parent_flags & ~flag_cf);
    jump(rd16(psp + 0x0C), rd16(psp + 0x0A));
}

}  // namespace machine
