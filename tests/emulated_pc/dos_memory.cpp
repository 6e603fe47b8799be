// The memory control block chain in the PC's own memory, so a program that
// damages it meets DOS's code 7 as on DOS. First fit; free neighbours are
// merged as the chain is walked.
#include "machine_impl.hpp"

namespace machine {

namespace {
struct Mcb {
    uint16_t at;  // segment of the MCB itself
    uint8_t kind;
    uint16_t owner, size;
};
}  // namespace

static Mcb mcb_at(const Machine::Impl& m, uint16_t at)
{
    uint32_t a = Machine::Impl::linear(at, 0);
    return {at, m.rd8(a), m.rd16(a + 1), m.rd16(a + 3)};
}

static void put_mcb(Machine::Impl& m, const Mcb& b)
{
    uint32_t a = Machine::Impl::linear(b.at, 0);
    m.wr8(a, b.kind);
    m.wr16(a + 1, b.owner);
    m.wr16(a + 3, b.size);
}

// Walks the chain, merging free neighbours; false if it is damaged.
static bool walk(Machine::Impl& m, std::vector<Mcb>& blocks)
{
    blocks.clear();
    uint16_t at = low::first_mcb;
    for (;;) {
        Mcb b = mcb_at(m, at);
        if (b.kind != 'M' && b.kind != 'Z') return false;
        while (b.kind == 'M' && b.owner == 0) {
            Mcb next = mcb_at(m, uint16_t(at + b.size + 1));
            if (next.kind != 'M' && next.kind != 'Z') return false;
            if (next.owner != 0) break;
            b.size = uint16_t(b.size + next.size + 1);
            b.kind = next.kind;
            put_mcb(m, b);
        }
        blocks.push_back(b);
        if (b.kind == 'Z') return true;
        at = uint16_t(at + b.size + 1);
        if (at >= m.setup.memory_top) return false;
    }
}

void Machine::Impl::init_memory()
{
    put_mcb(*this, {low::first_mcb, 'Z', 0, uint16_t(setup.memory_top - low::first_mcb - 1)});
}

uint16_t Machine::Impl::largest_free() const
{
    // Free neighbours count as one, as the next allocation would merge them.
    uint32_t best = 0, run = 0;
    for (const Block& b : chain()) {
        run = b.owner != 0 ? 0 : run ? run + 1 + b.paragraphs : b.paragraphs;
        best = std::max(best, run);
    }
    return uint16_t(std::min<uint32_t>(best, 0xFFFF));
}

// Cuts block b to `size` paragraphs; the rest becomes a free block.
static void split(Machine::Impl& m, Mcb b, uint16_t size)
{
    if (b.size > size) {
        put_mcb(m, {uint16_t(b.at + size + 1), b.kind, 0, uint16_t(b.size - size - 1)});
        b.kind = 'M';
        b.size = size;
    }
    put_mcb(m, b);
}

uint16_t Machine::Impl::allocate(uint16_t paragraphs, uint16_t owner, uint16_t& error, uint16_t& largest)
{
    std::vector<Mcb> blocks;
    largest = 0;
    if (!walk(*this, blocks)) {
        error = 7;
        return 0;
    }
    for (Mcb& b : blocks) {
        if (b.owner != 0) continue;
        if (b.size >= paragraphs) {
            b.owner = owner;
            split(*this, b, paragraphs);
            error = 0;
            return uint16_t(b.at + 1);
        }
        largest = std::max(largest, b.size);
    }
    error = 8;
    return 0;
}

static const Mcb* find_block(const std::vector<Mcb>& blocks, uint16_t segment)
{
    for (const Mcb& b : blocks)
        if (b.at + 1 == segment) return &b;
    return nullptr;
}

uint16_t Machine::Impl::release(uint16_t segment)
{
    std::vector<Mcb> blocks;
    if (!walk(*this, blocks)) return 7;
    const Mcb* b = find_block(blocks, segment);
    if (!b) return 9;
    Mcb freed = *b;
    freed.owner = 0;
    put_mcb(*this, freed);
    return 0;
}

uint16_t Machine::Impl::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest)
{
    std::vector<Mcb> blocks;
    largest = 0;
    if (!walk(*this, blocks)) return 7;
    const Mcb* found = find_block(blocks, segment);
    if (!found) return 9;
    Mcb b = *found;
    // Free blocks after it may be joined to it.
    uint16_t room = b.size;
    uint8_t last_kind = b.kind;
    for (const Mcb* n = found + 1; last_kind == 'M' && n < blocks.data() + blocks.size() && n->owner == 0; ++n) {
        room = uint16_t(room + n->size + 1);
        last_kind = n->kind;
    }
    if (paragraphs > room) {
        largest = room;
        return 8;
    }
    b.size = room;
    b.kind = last_kind;
    split(*this, b, paragraphs);
    return 0;
}

void Machine::Impl::release_owned(uint16_t owner)
{
    std::vector<Mcb> blocks;
    if (!walk(*this, blocks)) return;
    for (Mcb b : blocks)
        if (b.owner == owner) {
            b.owner = 0;
            put_mcb(*this, b);
        }
}

void Machine::Impl::set_owner(uint16_t segment, uint16_t owner) { wr16(linear(uint16_t(segment - 1), 1), owner); }

std::vector<Block> Machine::Impl::chain() const
{
    std::vector<Block> all;
    uint16_t at = low::first_mcb;
    for (;;) {
        Mcb b = mcb_at(*this, at);
        if (b.kind != 'M' && b.kind != 'Z') break;
        all.push_back({uint16_t(at + 1), b.size, b.owner});
        if (b.kind == 'Z') break;
        at = uint16_t(at + b.size + 1);
        if (at >= setup.memory_top) break;
    }
    return all;
}

void Machine::Impl::dos_allocate()
{
    uint16_t error, largest;
    uint16_t seg = allocate(reg(UC_X86_REG_BX), current().psp, error, largest);
    if (error) {
        set(UC_X86_REG_BX, largest);
        return fail(error);
    }
    ok(seg);
}

void Machine::Impl::dos_release()
{
    if (uint16_t e = release(reg(UC_X86_REG_ES))) return fail(e);
    audit_release(reg(UC_X86_REG_ES));
    ok();
}

void Machine::Impl::dos_resize()
{
    uint16_t largest;
    if (uint16_t e = resize(reg(UC_X86_REG_ES), reg(UC_X86_REG_BX), largest)) {
        if (e == 8) set(UC_X86_REG_BX, largest);
        return fail(e);
    }
    ok();
}

}  // namespace machine
