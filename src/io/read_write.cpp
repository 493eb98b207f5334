// The read and write loops of the file layer, said once: a call that a
// signal interrupted is made again, a short transfer goes on from where it
// stopped.
#include "io/read_write.hpp"

#include <cerrno>

#include "platform/platform.hpp"

namespace vpx {

long long read_some(int fd, void* buf, std::size_t size) {
    for (;;) {
        const long long n = sys::read(fd, buf, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

std::size_t read_all(int fd, void* buf, std::size_t size, int& error) {
    char* const bytes = static_cast<char*>(buf);
    std::size_t done = 0;
    error = 0;
    while (done < size) {
        const long long n = read_some(fd, bytes + done, size - done);
        if (n < 0) error = errno;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

int write_all(int fd, const void* buf, std::size_t size) {
    const char* const bytes = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < size) {
        const long long n = sys::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace vpx
