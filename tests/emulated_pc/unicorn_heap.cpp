// The C library's own allocator for the engine (libkeyquill_unicorn.so, a
// copy of libunicorn.a whose allocation calls are renamed to these). Every
// store into a page that holds translated code makes the engine allocate and
// free three small blocks; under AddressSanitizer's allocator that was three
// quarters of a compile's time. The engine's blocks never cross into the
// harness, so the harness's own memory keeps every sanitizer check.
#include <dlfcn.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// libc's definitions themselves, past any interposer such as the sanitizer's.
struct Libc {
    void* (*malloc)(size_t);
    void (*free)(void*);
    void* (*calloc)(size_t, size_t);
    void* (*realloc)(void*, size_t);
    int (*posix_memalign)(void**, size_t, size_t);

    Libc()
    {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!libc) abort();
        malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(libc, "malloc"));
        free = reinterpret_cast<void (*)(void*)>(dlsym(libc, "free"));
        calloc = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(libc, "calloc"));
        realloc = reinterpret_cast<void* (*)(void*, size_t)>(dlsym(libc, "realloc"));
        posix_memalign = reinterpret_cast<int (*)(void**, size_t, size_t)>(dlsym(libc, "posix_memalign"));
        if (!malloc || !free || !calloc || !realloc || !posix_memalign) abort();
    }
};

const Libc& libc()
{
    static const Libc functions;
    return functions;
}

}  // namespace

extern "C" {

void* keyquill_unicorn_malloc(size_t n) { return libc().malloc(n); }
void keyquill_unicorn_free(void* p) { libc().free(p); }
void* keyquill_unicorn_calloc(size_t n, size_t size) { return libc().calloc(n, size); }
void* keyquill_unicorn_realloc(void* p, size_t n) { return libc().realloc(p, n); }
int keyquill_unicorn_posix_memalign(void** p, size_t alignment, size_t n)
{
    return libc().posix_memalign(p, alignment, n);
}

char* keyquill_unicorn_strdup(const char* s)
{
    const size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(libc().malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

// The engine's g_strdup_vprintf; libc's own would allocate through the interposer.
int keyquill_unicorn_vasprintf_chk(char** out, int, const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    *out = n < 0 ? nullptr : static_cast<char*>(libc().malloc(size_t(n) + 1));
    if (!*out) return -1;
    return std::vsnprintf(*out, size_t(n) + 1, format, args);
}

}  // extern "C"
