// Handles over the in-memory drives: DOS's error codes, the FILES limit,
// capacity (a write past it writes fewer bytes) and stamps.
#include "machine_impl.hpp"

namespace machine {

namespace {
constexpr uint8_t read_only = 0x01;
constexpr size_t handles_per_process = 20;
}  // namespace


OpenFile* Machine::Impl::handle(uint16_t h)
{
    if (processes.empty() || h >= current().handles.size()) return nullptr;
    int i = current().handles[h];
    return i < 0 ? nullptr : &files_open[size_t(i)];
}

// A free handle of the current process on a new system file entry; -1 is
// code 4 (no handle, or FILES entries all in use).
int Machine::Impl::new_handle(OpenFile of)
{
    Process& p = current();
    size_t h = 0;
    while (h < p.handles.size() && p.handles[h] >= 0) ++h;
    if (h == handles_per_process) return -1;
    unsigned open = 0;
    for (const OpenFile& o : files_open)
        if (o.users && o.file) ++open;
    if (open >= setup.open_file_limit) return -1;
    size_t slot = 0;
    while (slot < files_open.size() && files_open[slot].users) ++slot;
    if (slot == files_open.size()) files_open.emplace_back();
    files_open[slot] = std::move(of);
    if (h == p.handles.size()) p.handles.push_back(-1);
    p.handles[h] = int(slot);
    return int(h);
}

void Machine::Impl::close_handle(Process& p, size_t h)
{
    OpenFile& of = files_open[size_t(p.handles[h])];
    p.handles[h] = -1;
    if (--of.users) return;
    // DOS stamps a written file when it is closed, unless 5701h came after
    // the last write.
    if (of.file && of.written) {
        of.file->time = setup.new_file_time;
        of.file->date = setup.new_file_date;
    }
    of.file = nullptr;
}

static std::string name_at(const Machine::Impl& m)
{
    return m.drives.full_path(m.read_asciz(m.reg(UC_X86_REG_DS), m.reg(UC_X86_REG_DX)));
}

void Machine::Impl::create_file()
{
    std::string full = name_at(*this);
    if (full.empty() || full.back() == '\\' || !drives.directory_exists(full)) return fail(3);
    if (drives.is_directory(full)) return fail(5);
    auto f = drives.find(full);
    if (f && (f->attributes & read_only)) return fail(5);
    auto fresh = std::make_shared<DiskFile>(
        DiskFile{{}, uint8_t(reg(UC_X86_REG_CX) & 0x27), setup.new_file_time, setup.new_file_date});
    int h = new_handle({fresh, full, 2, 0, false, 1});
    if (h < 0) return fail(4);
    // Only now is an existing file emptied (DOS keeps its directory entry).
    if (f) {
        f->data.clear();
        f->attributes = fresh->attributes;
        f->time = fresh->time;
        f->date = fresh->date;
        files_open[size_t(current().handles[size_t(h)])].file = f;
    } else {
        drives.put(full, fresh);
    }
    ok(uint16_t(h));
}

void Machine::Impl::open_file()
{
    std::string full = name_at(*this);
    uint8_t mode = al() & 7;
    if (mode > 2) return fail(12);
    if (full.empty() || !drives.directory_exists(full)) return fail(3);
    auto f = drives.find(full);
    if (!f) return fail(drives.is_directory(full) ? 5 : 2);
    if (mode != 0 && (f->attributes & read_only)) return fail(5);
    int h = new_handle({f, full, mode, 0, false, 1});
    if (h < 0) return fail(4);
    ok(uint16_t(h));
}

void Machine::Impl::close_file()
{
    uint16_t h = reg(UC_X86_REG_BX);
    if (!handle(h)) return fail(6);
    close_handle(current(), h);
    ok();
}

void Machine::Impl::read_file()
{
    uint16_t h = reg(UC_X86_REG_BX), n = reg(UC_X86_REG_CX);
    OpenFile* of = handle(h);
    if (!of) return fail(6);
    if (of->mode == 1) return fail(5);
    uint32_t to = linear(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
    if (!of->file) {  // a device: the console's input
        uint16_t k = 0;
        uint8_t c;
        while (k < n && console_input(c)) {
            wr8(to + k++, c);
            if (c == '\n') break;
        }
        return ok(k);
    }
    const auto& data = of->file->data;
    uint32_t k = of->position >= data.size() ? 0 : std::min<uint32_t>(n, uint32_t(data.size() - of->position));
    write(to, data.data() + of->position, k);
    flush_code(to, to + k);  // an overlay read over code already run
    of->position += k;
    ok(uint16_t(k));
}

void Machine::Impl::write_file(FaultState* short_write)
{
    uint16_t h = reg(UC_X86_REG_BX), n = reg(UC_X86_REG_CX);
    OpenFile* of = handle(h);
    if (!of) return fail(6);
    if (of->mode == 0) return fail(5);
    uint32_t from = linear(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
    if (!of->file) {
        if (of->path == "CON")
            for (uint16_t i = 0; i < n; ++i) console_out(rd8(from + i));
        return ok(n);
    }
    auto& data = of->file->data;
    if (n == 0) {  // DOS: a write of 0 bytes sets the file's length here
        if (of->position <= data.size() || of->position - data.size() <= drives.free_bytes(of->path[0]))
            data.resize(of->position);
        of->written = true;
        return ok(0);
    }
    // Growing the file, a gap left by a seek past its end takes room too.
    uint32_t end = of->position + n;
    uint32_t grow = end > data.size() ? end - uint32_t(data.size()) : 0;
    uint32_t room = drives.free_bytes(of->path[0]);
    uint32_t k = n;
    if (grow > room) k = grow - room >= n ? 0 : n - (grow - room);
    if (short_write) k = std::min<uint32_t>(k, short_write->fault.code);
    if (k) {
        if (data.size() < of->position + k) data.resize(of->position + k);
        read(from, data.data() + of->position, k);
    }
    of->position += k;
    of->written = true;
    ok(uint16_t(k));
}

void Machine::Impl::delete_file()
{
    std::string full = name_at(*this);
    if (full.empty() || !drives.directory_exists(full)) return fail(3);
    auto f = drives.find(full);
    if (!f) return fail(2);
    if (f->attributes & read_only) return fail(5);
    drives.erase(full);
    ok();
}

// 56h: DS:DX names the file, ES:DI its new name on the same drive.
void Machine::Impl::rename_file()
{
    std::string from = name_at(*this);
    std::string to = drives.full_path(read_asciz(reg(UC_X86_REG_ES), reg(UC_X86_REG_DI)));
    if (from.empty() || to.empty() || !drives.directory_exists(from) || !drives.directory_exists(to)) return fail(3);
    auto f = drives.find(from);
    if (!f) return fail(2);
    if (from[0] != to[0]) return fail(17);
    if (drives.find(to)) return fail(5);
    drives.erase(from);
    drives.put(to, f);
    ok();
}

void Machine::Impl::seek_file()
{
    OpenFile* of = handle(reg(UC_X86_REG_BX));
    if (!of) return fail(6);
    int64_t offset = int32_t(uint32_t(reg(UC_X86_REG_CX)) << 16 | reg(UC_X86_REG_DX));
    int64_t base = 0;
    switch (al()) {
    case 0: base = 0; offset = uint32_t(offset); break;
    case 1: base = of->position; break;
    case 2: base = of->file ? int64_t(of->file->data.size()) : 0; break;
    default: return fail(1);
    }
    uint32_t at = uint32_t(base + offset);
    of->position = at;
    set(UC_X86_REG_DX, uint16_t(at >> 16));
    ok(uint16_t(at));
}

// 4300h: CX = the file's attributes; 4301h: sets them from CX (read-only,
// hidden, system, archive; a directory or volume bit is refused).
void Machine::Impl::file_attributes()
{
    std::string full = name_at(*this);
    if (full.empty() || !drives.directory_exists(full)) return fail(3);
    auto f = drives.find(full);
    if (!f) return fail(drives.is_directory(full) ? 5 : 2);
    if (al() == 0) {
        set(UC_X86_REG_CX, f->attributes);
        return ok();
    }
    if (reg(UC_X86_REG_CX) & 0x18) return fail(5);
    f->attributes = uint8_t(reg(UC_X86_REG_CX) & 0x27);
    ok();
}

void Machine::Impl::file_stamp()
{
    OpenFile* of = handle(reg(UC_X86_REG_BX));
    if (!of) return fail(6);
    if (!of->file) return fail(1);
    if (al() == 0) {
        set(UC_X86_REG_CX, of->file->time);
        set(UC_X86_REG_DX, of->file->date);
    } else {
        of->file->time = reg(UC_X86_REG_CX);
        of->file->date = reg(UC_X86_REG_DX);
        of->written = false;
    }
    ok();
}

}  // namespace machine
