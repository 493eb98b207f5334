// The replace-a-file primitives: a path resolved to its folder and name, a
// new file made beside the old one, given the old one's mode and owner, and
// put in its place by a link or a rename; and the identity checks they rely
// on. Every folder is reached through a descriptor taken at start.
#include "io/replace.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "io/read_write.hpp"
#include "platform/platform.hpp"

namespace vpx {

bool same_file(const FileStat& a, const FileStat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

namespace {

template <typename Time>
bool same_time(const Time& a, const Time& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool unchanged_since(const FileStat& now, const FileStat& then) {
    return same_file(now, then) && now.st_size == then.st_size && same_time(now.st_ctim, then.st_ctim) &&
           same_time(now.st_mtim, then.st_mtim);
}

int name_as_checked(int dir, const std::string& name, bool existed, const FileStat& old, bool exact) {
    FileStat named {};
    if (sys::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !existed ? 0 : errno;
    return existed && (exact ? unchanged_since(named, old) : same_file(named, old)) ? 0 : EEXIST;
}

namespace {

// The folder part and the last component of a path ("a/b" gives "a" and
// "b", "b" gives "." and "b", "/b" gives "/" and "b").
void split_path(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t start = last_component(path);
    if (start == 0) {
        folder = ".";
        name = path;
    } else {
        // The folder keeps a separator that is all it has ("/", "C:\") or a drive's ":".
        const bool keep = start == 1 || path[start - 1] == ':' || (start == 3 && path[1] == ':');
        folder = path.substr(0, keep ? start : start - 1);
        name = path.substr(start);
    }
}

// A name of a new file's own beside `name`: ".NAME.volpex-PID-N".
std::string temp_prefix(const std::string& name) { return "." + name + ".volpex-"; }
std::string temp_name(const std::string& name, int attempt) {
    return temp_prefix(name) + std::to_string(sys::getpid()) + "-" + std::to_string(attempt);
}

// The process number of a name of temp_name's pattern for `name`, else 0.
int temp_name_pid(const std::string& file, const std::string& prefix) {
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return 0;
    long long pid = 0;
    std::size_t i = prefix.size(), digits = 0;
    for (; i < file.size() && file[i] >= '0' && file[i] <= '9' && digits < 10; ++i, ++digits)
        pid = pid * 10 + (file[i] - '0');
    if (digits == 0 || i >= file.size() || file[i] != '-' || ++i == file.size()) return 0;
    for (std::size_t k = i; k < file.size(); ++k)
        if (file[k] < '0' || file[k] > '9' || k - i >= 3) return 0;
    return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<int>(pid) : 0;
}

} // namespace

int resolve_path(const std::string& path, int& dir, std::string& name) {
    std::string folder, link = path;
    int base = AT_FDCWD;
    dir = -1;
    for (int hops = 0; hops <= 40; ++hops) {
        split_path(link, folder, name);
        const int next = sys::openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int reason = errno;
        if (base != AT_FDCWD) sys::close(base);
        if (next < 0) return reason;
        if (name.empty()) { // the path ends in "/": a folder
            sys::close(next);
            return EISDIR;
        }
        FileStat st {};
        if (sys::fstatat(next, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
            dir = next;
            return 0;
        }
        char target[4096];
        const long long n = sys::readlinkat(next, name.c_str(), target, sizeof target - 1);
        if (n < 0) {
            const int why = errno;
            sys::close(next);
            return why;
        }
        link.assign(target, static_cast<std::size_t>(n));
        base = next;
    }
    return ELOOP;
}

int make_new_file(int dir, const std::string& name, unsigned mode, int& fd, std::string& temp) {
    temp.clear();
    fd = sys::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
        // No unnamed files here: a name of its own, removed on every way out.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = temp_name(name, attempt);
            fd = sys::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) temp.clear();
    }
    return fd < 0 ? errno : 0;
}

void keep_mode_and_owner(int fd, const FileStat& old) {
    (void)sys::fchmod(fd, old.st_mode & 07777); // the umask would take some bits away
    FileStat mine {};
    if (sys::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid))
        (void)sys::fchown(fd, old.st_uid, old.st_gid);
}

int put_new_file(int dir, int fd, std::string& temp, const std::string& name, bool replace) {
    if (temp.empty()) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        auto link_as = [&](const char* as) {
            if (sys::linkat(AT_FDCWD, self, dir, as, AT_SYMLINK_FOLLOW) == 0) return 0;
            if (errno != ENOENT) return errno; // without /proc, a privileged link by the descriptor
            return sys::linkat(fd, "", dir, as, AT_EMPTY_PATH) == 0 ? 0 : errno;
        };
        // A new file takes a free name and nothing else.
        if (!replace) return link_as(name.c_str());
        // Under a name of its own first, then renamed over the old file in one step.
        int why = EEXIST;
        std::string own;
        for (int attempt = 0; attempt < 100 && why == EEXIST; ++attempt) {
            own = temp_name(name, attempt);
            why = link_as(own.c_str());
        }
        if (why != 0) return why;
        temp = own;
    }
    if (sys::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) return errno;
    temp.clear();
    return 0;
}

void remove_stale_files(int dir, const std::string& name) {
    std::vector<std::string> names;
    if (sys::folder_names(dir, names) != 0) return;
    const std::string prefix = temp_prefix(name);
    const int me = sys::getpid();
    for (const std::string& file : names) {
        const int pid = temp_name_pid(file, prefix);
        if (pid == 0 || pid == me || !sys::process_gone(pid)) continue;
        FileStat st {};
        if (sys::fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            (void)sys::unlinkat(dir, file.c_str(), 0);
    }
}

Locked lock_named_file(int dir, const std::string& name, int flags, int wait_ms, bool (*check)(const FileStat&),
                       FileStat& st, int& fd, int& why) {
    constexpr int POLL_MS = 5;
    const auto start = std::chrono::steady_clock::now();
    const auto waited_enough = [&] {
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(wait_ms);
    };
    why = 0;
    fd = -1;
    for (;;) {
        if (waited_enough()) return Locked::IN_USE;
        if (sys::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            why = errno;
            return why == ENOENT ? Locked::NO_FILE : Locked::FAILED;
        }
        if (!check(st)) return Locked::REFUSED;
        fd = sys::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | flags);
        if (fd < 0) {
            why = errno;
            return Locked::FAILED;
        }
        FileStat opened {}, named {};
        int locked = EAGAIN;
        for (;;) {
            if (sys::fstat(fd, &opened) != 0 || !same_file(opened, st)) break; // changed: looked up again
            locked = sys::try_lock(fd);
            if (locked != EAGAIN) break;
            if (waited_enough()) {
                sys::close(fd);
                fd = -1;
                return Locked::IN_USE;
            }
            sys::sleep_ms(POLL_MS);
        }
        if (locked != 0 && locked != EAGAIN) {
            sys::close(fd);
            fd = -1;
            why = locked;
            return Locked::FAILED;
        }
        if (locked == 0 && sys::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(named, opened)) {
            st = opened;
            return Locked::FILE;
        }
        sys::close(fd);
        fd = -1;
    }
}

int replace_whole_file(int dir, const std::string& name, bool existed, const FileStat& old, const void* data,
                       std::size_t size, int& lock) {
    int fd = -1;
    std::string temp; // the new file's own name, when it has one
    int why = make_new_file(dir, name, existed ? (old.st_mode & 07777) : 0666, fd, temp);
    if (why != 0) return why;
    why = write_all(fd, data, size);
    if (why == 0 && existed) keep_mode_and_owner(fd, old);
    if (why == 0 && sys::fsync(fd) != 0) why = errno;
    if (why == 0 && name_as_checked(dir, name, existed, old, true) != 0) why = NAME_CHANGED;
    // Where a file open here cannot be renamed over, the lock goes just
    // before the rename: a run that takes it then finds the file changed.
    if (!sys::RENAME_OVER_OPEN_FILE && lock >= 0) {
        sys::close(lock);
        lock = -1;
    }
    if (why == 0) why = put_new_file(dir, fd, temp, name, existed);
    // A new file takes only a free name: one taken since the check is a change.
    if (why == EEXIST && !existed) why = NAME_CHANGED;
    if (why == 0) why = sys::sync_folder(dir);
    if (sys::close(fd) != 0 && why == 0) why = errno;
    if (!temp.empty()) sys::unlinkat(dir, temp.c_str(), 0);
    return why;
}

} // namespace vpx
