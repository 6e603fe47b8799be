// The memory helpers GCC may emit calls to; freestanding code has no libc.
#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, size_t n)
{
    // The string instruction advances its pointers, so a copy moves and the original is returned.
    void* d = to;
    asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, size_t n)
{
    // Copying upwards is right when the destination lies lower, even with overlap.
    if (to <= from) return memcpy(to, from, n);
    auto* d = static_cast<char*>(to) + n - 1;
    auto* s = static_cast<const char*>(from) + n - 1;
    // Copies from the last byte down, then clears the direction flag, which compiled code expects
    // clear.
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return to;
}

void* memset(void* to, int value, size_t n)
{
    void* d = to;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, size_t n)
{
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    // Bytes compare unsigned: 0x80 against 0x7F gives 1.
    for (; n; --n, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}

}
