// The platform layer on POSIX systems: the system's own calls and texts.
#ifndef _WIN32
#include "platform/platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#ifdef __linux__
#include <linux/falloc.h>
#endif
#include <sys/file.h>
#include <sys/mman.h>

namespace vpx {

int sys::set_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int sys::try_lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? EAGAIN : errno;
    }
}

int sys::reserve(int fd, long long size) {
    if (size <= 0) return 0;
#ifdef __linux__
    for (;;) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
        if (errno == EINTR) continue;
        // A file system without fallocate, or without this kind of it.
        return errno == ENOSYS || errno == EINVAL ? EOPNOTSUPP : errno;
    }
#else
    (void)fd;
    (void)size;
    return EOPNOTSUPP;
#endif
}

void sys::sleep_ms(int ms) {
    timespec t {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

int sys::sync_folder(int dir) {
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int why = ::fsync(fd) == 0 ? 0 : errno;
    if (why == EINVAL) why = 0; // a file system that has nothing to sync for a folder
    ::close(fd);
    return why;
}

int sys::folder_names(int dir, std::vector<std::string>& names) {
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
        const int why = errno;
        ::close(fd);
        return why;
    }
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
    return 0;
}

namespace {
constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

// An anonymous map of `size` bytes with its pages made at once (one call,
// not a fault every 4 KB when it is first written); from LARGE_PAGE up
// placed on the large pages' bounds (the map is taken larger and its ends
// given back) and made of them, where the system has them.
char* take_map(std::size_t size) {
#ifdef MAP_POPULATE
    constexpr int populate = MAP_POPULATE;
#else
    constexpr int populate = 0;
#endif
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
    if (size >= LARGE_PAGE) {
        void* p = ::mmap(nullptr, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        char* const at = static_cast<char*>(p);
        const std::size_t head = (LARGE_PAGE - reinterpret_cast<std::uintptr_t>(at) % LARGE_PAGE) % LARGE_PAGE;
        // The map ends on a page's bound, and so does the part given back
        // after the memory kept: it begins where the last page kept ends.
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t kept = (size + page - 1) / page * page;
        if (head != 0) ::munmap(at, head);
        if (LARGE_PAGE - head != 0) ::munmap(at + head + kept, LARGE_PAGE - head);
        ::madvise(at + head, size, MADV_HUGEPAGE);
        if (::madvise(at + head, size, MADV_POPULATE_WRITE) == 0) return at + head;
        ::munmap(at + head, size); // an older system: populated when mapped
    }
#endif
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}
} // namespace

void* sys::take_memory(std::size_t size) { return take_map(size); }

void sys::give_back_memory(void* p, std::size_t size) {
    if (p != nullptr) ::munmap(p, size);
}

void* sys::take_table_memory(std::size_t size) { return take_map(size); }

void sys::give_back_table_memory(void* p, std::size_t size) {
    if (p != nullptr) ::munmap(p, size);
}

bool sys::process_gone(int pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

const char* error_text(int code) { return std::strerror(code); }

std::size_t last_component(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool same_name(std::string_view a, std::string_view b) { return a == b; }

bool names_device(const std::string&) { return false; }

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
