// The DOS services over INT 21h. Each wrapper names every register the
// service changes: -m16 code keeps live values in full 32-bit registers.
#include "services.hpp"
#include "psp.hpp"

namespace sys {

void print_string(const char* text)
{
    asm volatile("int $0x21" : : "a"(uint16_t(0x0900)), "d"(text) : "memory");
}

void print_char(char c)
{
    asm volatile("int $0x21" : : "a"(uint16_t(0x0200)), "d"(uint16_t(uint8_t(c))) : "memory");
}

uint8_t read_key()
{
    uint16_t ax;
    asm volatile("int $0x21" : "=a"(ax) : "a"(uint16_t(0x0800)) : "memory");
    return uint8_t(ax);
}

void line_input(uint8_t* buffer)
{
    asm volatile("int $0x21" : : "a"(uint16_t(0x0A00)), "d"(buffer) : "memory");
}

uint8_t dos_major_version()
{
    uint16_t ax, bx, cx;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx), "=c"(cx) : "a"(uint16_t(0x3000)) : "memory");
    return uint8_t(ax);
}

// AX holds a value on success and the error code when DOS sets carry.
static Result result_of(uint16_t ax, bool carry)
{
    return carry ? Result{0, ax} : Result{ax, 0};
}

Result create(const char* name, uint16_t attributes)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x3C00)), "c"(attributes), "d"(name) : "memory");
    return result_of(ax, carry);
}

Result open(const char* name, uint8_t mode)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x3D00 | mode)), "d"(name) : "memory");
    return result_of(ax, carry);
}

uint16_t close(uint16_t handle)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry) : "a"(uint16_t(0x3E00)), "b"(handle) : "memory");
    return carry ? ax : 0;
}

Result read(uint16_t handle, void* buffer, uint16_t count)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x3F00)), "b"(handle), "c"(count), "d"(buffer) : "memory");
    return result_of(ax, carry);
}

Result write(uint16_t handle, const void* buffer, uint16_t count)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x4000)), "b"(handle), "c"(count), "d"(buffer) : "memory");
    return result_of(ax, carry);
}

uint16_t remove(const char* name)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry) : "a"(uint16_t(0x4100)), "d"(name) : "memory");
    return carry ? ax : 0;
}

SeekResult seek(uint16_t handle, uint8_t method, uint32_t offset)
{
    uint16_t ax, dx;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=d"(dx), "=@ccc"(carry)
                 : "a"(uint16_t(0x4200 | method)), "b"(handle), "c"(uint16_t(offset >> 16)),
                   "d"(uint16_t(offset))
                 : "memory");
    if (carry) return SeekResult{0, ax};
    return SeekResult{uint32_t(dx) << 16 | ax, 0};
}

uint16_t get_stamp(uint16_t handle, Stamp& stamp)
{
    uint16_t ax, cx, dx;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=c"(cx), "=d"(dx), "=@ccc"(carry)
                 : "a"(uint16_t(0x5700)), "b"(handle) : "memory");
    if (carry) return ax;
    stamp = Stamp{cx, dx};
    return 0;
}

uint16_t set_stamp(uint16_t handle, Stamp stamp)
{
    uint16_t ax;
    bool carry;
    asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry)
                 : "a"(uint16_t(0x5701)), "b"(handle), "c"(stamp.time), "d"(stamp.date) : "memory");
    return carry ? ax : 0;
}

uint8_t* command_tail()
{
    return psp_command_tail;
}

void exit(uint8_t code)
{
    asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
    __builtin_unreachable();
}

void exit_dos1()
{
    // DOS 1.x ends a program through INT 20h with CS at its PSP, as in a .COM.
    asm volatile("int $0x20");
    __builtin_unreachable();
}

}  // namespace sys
