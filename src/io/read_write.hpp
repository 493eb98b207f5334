// Reads and writes that a signal does not cut short: a call that a signal
// interrupted (EINTR) is made again.
#pragma once

#include <cstddef>

namespace vpx {

// One read of at most `size` bytes: what the read returns (the count, 0 at
// the end, -1 with errno on a failure), made again while a signal
// interrupts it.
long long read_some(int fd, void* buf, std::size_t size);

// Reads until `size` bytes are read, the end is reached or a read fails:
// the count read; `error` is the failure's errno, else 0. A read of nothing
// is the end; a short read is not.
std::size_t read_all(int fd, void* buf, std::size_t size, int& error);

// Writes all `size` bytes, stopping at the first failure: 0 or its errno.
int write_all(int fd, const void* buf, std::size_t size);

} // namespace vpx
