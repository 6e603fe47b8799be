// Linked into every machine test: the engine keeps caches it never frees
// before the process ends, which LeakSanitizer would report as leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn\n"; }
