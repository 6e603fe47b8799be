#include "host/created_files.hpp"
#include <string>
#include <vector>
#include "host/dos_codes.hpp"
#include "host/file_replacement.hpp"

namespace sys {

namespace {

// A file create() made, under its temporary name until it is kept.
struct Created {
    std::string name;  // as the program gave it
    uint16_t handle;
    bool open;
    host::Replacement replacement;
};
std::vector<Created> created;

Created* by_handle(uint16_t handle)
{
    for (Created& c : created)
        if (c.open && c.handle == handle) return &c;
    return nullptr;
}

Created* by_name(const char* name)
{
    for (Created& c : created)
        if (c.name == name) return &c;
    return nullptr;
}

void forget(Created* c) { created.erase(created.begin() + (c - created.data())); }

}  // namespace

uint16_t keep_created_file(const char* name)
{
    Created* c = by_name(name);
    if (!c) return 0;
    // A file that could not be kept stays known, so removing it later
    // touches nothing of the target's.
    if (host::Failure f = host::commit_replacement(c->replacement)) return host::dos_code(f, name);
    forget(c);
    return 0;
}

namespace host {

Result create_file(const char* name)
{
    if (Created* old = by_name(name)) {
        discard_replacement(old->replacement);
        forget(old);
    }
    Created c{name, 0, true, {}};
    if (Failure f = begin_replacement(name, c.replacement)) return Result{0, dos_code(f, name)};
    c.handle = uint16_t(c.replacement.fd);
    created.push_back(std::move(c));
    return Result{created.back().handle, 0};
}

bool write_created(uint16_t handle, const void* bytes, size_t count, size_t& done, int& error)
{
    Created* c = by_handle(handle);
    if (c) done = write_replacement(c->replacement, bytes, count, error);
    return c;
}

bool close_created(uint16_t handle, uint16_t& code)
{
    Created* c = by_handle(handle);
    if (!c) return false;
    c->open = false;
    int error = finish_writing(c->replacement);
    code = error ? dos_code(error, nullptr) : 0;
    return true;
}

bool remove_created(const char* name, uint16_t& code)
{
    Created* c = by_name(name);
    if (!c) return false;
    int error = discard_replacement(c->replacement);
    forget(c);
    code = error ? dos_code(error, name) : 0;
    return true;
}

void discard_created_files()
{
    for (Created& c : created) discard_replacement(c.replacement);
    created.clear();
}

}  // namespace host

}  // namespace sys
