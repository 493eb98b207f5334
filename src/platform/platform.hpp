// What differs by system, for the file layer. On POSIX systems the file
// layer makes the system's own calls; on Windows the same calls, with the
// same meaning, are made over the Win32 API (platform/windows.cpp), so that
// the file layer says each of its rules once for both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "platform/windows_posix.hpp"
#else
#include <cstdio> // renameat
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vpx {

#ifdef _WIN32
using FileStat = WinStat;
#else
using FileStat = struct stat;
#endif

// The system calls of the file layer, by their POSIX names and meanings.
// Each returns what the POSIX call returns and sets errno the same way.
namespace sys {
#ifdef _WIN32
int open(const char* path, int flags, unsigned mode = 0);
int openat(int dir, const char* name, int flags, unsigned mode = 0);
int close(int fd);
long long read(int fd, void* buf, std::size_t n);
long long pread(int fd, void* buf, std::size_t n, long long offset);
long long write(int fd, const void* buf, std::size_t n);
long long lseek(int fd, long long offset, int whence);
int fstat(int fd, FileStat* st);
int stat(const char* path, FileStat* st);
int fstatat(int dir, const char* name, FileStat* st, int flags);
long long readlinkat(int dir, const char* name, char* buf, std::size_t size);
int linkat(int olddir, const char* oldname, int newdir, const char* newname, int flags);
int renameat(int olddir, const char* oldname, int newdir, const char* newname);
int unlinkat(int dir, const char* name, int flags);
int ftruncate(int fd, long long size);
int fchmod(int fd, unsigned mode);
int fchown(int fd, unsigned uid, unsigned gid);
int fsync(int fd);
int faccessat(int dir, const char* name, int mode, int flags);
int getpid();
unsigned geteuid();
#else
inline int open(const char* path, int flags, unsigned mode = 0) { return ::open(path, flags, mode); }
inline int openat(int dir, const char* name, int flags, unsigned mode = 0) { return ::openat(dir, name, flags, mode); }
inline int close(int fd) { return ::close(fd); }
inline long long read(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }
inline long long pread(int fd, void* buf, std::size_t n, long long offset) { return ::pread(fd, buf, n, offset); }
inline long long write(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }
inline long long lseek(int fd, long long offset, int whence) { return ::lseek(fd, offset, whence); }
inline int fstat(int fd, FileStat* st) { return ::fstat(fd, st); }
inline int stat(const char* path, FileStat* st) { return ::stat(path, st); }
inline int fstatat(int dir, const char* name, FileStat* st, int flags) { return ::fstatat(dir, name, st, flags); }
inline long long readlinkat(int dir, const char* name, char* buf, std::size_t size) {
    return ::readlinkat(dir, name, buf, size);
}
inline int linkat(int olddir, const char* oldname, int newdir, const char* newname, int flags) {
    return ::linkat(olddir, oldname, newdir, newname, flags);
}
inline int renameat(int olddir, const char* oldname, int newdir, const char* newname) {
    return ::renameat(olddir, oldname, newdir, newname);
}
inline int unlinkat(int dir, const char* name, int flags) { return ::unlinkat(dir, name, flags); }
inline int ftruncate(int fd, long long size) { return ::ftruncate(fd, size); }
inline int fchmod(int fd, unsigned mode) { return ::fchmod(fd, mode); }
inline int fchown(int fd, unsigned uid, unsigned gid) { return ::fchown(fd, uid, gid); }
inline int fsync(int fd) { return ::fsync(fd); }
inline int faccessat(int dir, const char* name, int mode, int flags) { return ::faccessat(dir, name, mode, flags); }
inline int getpid() { return ::getpid(); }
inline unsigned geteuid() { return ::geteuid(); }
#endif
// An exclusive lock of the whole file open at `fd`, taken without waiting:
// 0, EAGAIN while another open file holds it, or the reason it failed. It
// lasts until the descriptor is closed. (POSIX: flock; Windows: LockFileEx
// of a byte far past any end, so that reads by other programs go on.)
int try_lock(int fd);
// Space on the disk for the first `size` bytes of the regular file open at
// `fd`, its size and its bytes left as they are: 0, the reason the space is
// not there (ENOSPC), or EOPNOTSUPP where the system or the file system
// cannot set space aside. (Linux: fallocate with FALLOC_FL_KEEP_SIZE;
// Windows: the file's allocation size; elsewhere EOPNOTSUPP.)
int reserve(int fd, long long size);
// Whether a file may be renamed over one that this process holds open:
// POSIX lets it; Windows refuses it (access denied).
#ifdef _WIN32
inline constexpr bool RENAME_OVER_OPEN_FILE = false;
#else
inline constexpr bool RENAME_OVER_OPEN_FILE = true;
#endif
// Sleeps for `ms` milliseconds.
void sleep_ms(int ms);
// The entries of the folder `dir` (a descriptor of openat with O_PATH) are
// on disk: 0 or the reason. (Windows: the folder's buffers flushed where the
// system lets a program flush them; NTFS keeps a rename in its journal.)
int sync_folder(int dir);
// The names in the folder `dir`, "." and ".." left out: 0 or the reason.
int folder_names(int dir, std::vector<std::string>& names);
// Whether no process of the number `pid` runs (POSIX: kill(pid, 0) fails
// with ESRCH; Windows: no such process, or one that has ended).
bool process_gone(int pid);
// Memory for a whole source, its pages made at once (POSIX: an anonymous map
// populated when it is made, in large pages from 2 MB up where the system has
// them; Windows: malloc): nullptr when there is none.
void* take_memory(std::size_t size);
void give_back_memory(void* p, std::size_t size);
// Zeroed memory for a large table (POSIX: the same map as take_memory's, so
// that filling the table takes no fault a page, and a read of it at random
// does not miss the address cache; Windows: calloc): nullptr when there is
// none. Given back with the size it was taken with.
void* take_table_memory(std::size_t size);
void give_back_table_memory(void* p, std::size_t size);
// Clears O_NONBLOCK, which an open may need (a FIFO without a reader) but
// the writes must not have; 0 or -1.
int set_blocking(int fd);
} // namespace sys

// The text of an errno value, worded as the GNU C library words it on every
// system; on Windows, a failure that only Windows has (a file locked by
// another program) in the system's own words.
const char* error_text(int code);

// Where the last component of a path begins: after its last "/" (or, on
// Windows, "\" or a drive's ":"); 0 when the path is one component.
std::size_t last_component(std::string_view path);

// Whether two names in one folder are the same name (Windows ignores case).
bool same_name(std::string_view a, std::string_view b);

// Whether a path names one of the system's devices by its name alone, so
// that no file of that name can be made or written: on Windows what the
// system itself takes for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, in
// any folder and with any ending, and a path in its device space \\.\ other
// than a pipe); never on POSIX, where a device is a file whose status says so.
bool names_device(const std::string& path);

// Standard input, output and error ready for a run: one that is closed is
// opened on the null device, so that no file of the run takes its place;
// bytes go out as they are (Windows adds no CR); a closed pipe is an error,
// not a signal.
void prepare_standard_files();

} // namespace vpx
