// Every write the host programs make goes through here, so tests can make
// the n-th one fail or stop the process after it, and the calls that put a
// finished file in place can be made to fail. Only the environment variable
// KEYQUILL_HOST_FAULT turns a fault on; unset, every call is plain.
//   N:enospc  the N-th write fails with ENOSPC (a full disk)
//   N:eio     the N-th write fails with EIO
//   N:short=K the N-th write stores K bytes; every later one fails with ENOSPC
//   N:kill    the process is killed (SIGKILL) right after the N-th write
//   CALL:ERROR every call CALL (fchown, fchmod, fsetxattr, fsync, rename)
//             fails with ERROR (eperm, eacces, eio, enospc, enotsup)
#pragma once
#include <sys/types.h>
#include <cstddef>

namespace sys::host {

inline constexpr const char fault_variable[] = "KEYQUILL_HOST_FAULT";

// As ::write, with the fault of the environment applied.
ssize_t write_through_faults(int fd, const void* bytes, size_t count);

// Writes all `count` bytes, again after an interruption or a partial write;
// the bytes stored, with `error` set (a write that stores nothing counts as
// ENOSPC) when fewer.
size_t write_all(int fd, const void* bytes, size_t count, int& error);

// 0 when `call` may go ahead; else the errno the environment asks it to
// fail with.
int injected_error(const char* call);

}  // namespace sys::host
