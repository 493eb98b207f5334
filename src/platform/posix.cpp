// The platform layer on POSIX systems: the system's own calls and texts.
#ifndef _WIN32
#include "platform/platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vpx {

int sys::set_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

const char* error_text(int code) { return std::strerror(code); }

std::size_t last_component(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool same_name(std::string_view a, std::string_view b) { return a == b; }

void prepare_standard_files() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) { // not the lowest free one: cannot happen, but never leave it
            ::dup2(null, fd);
            ::close(null);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace vpx
#endif
