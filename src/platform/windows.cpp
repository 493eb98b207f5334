// The platform layer on Windows: the POSIX calls of the file layer made
// over the Win32 API, with their POSIX meanings.
// - Files are opened with every sharing mode, delete included, so that a
//   file may be renamed over or removed while it is open, as on POSIX.
// - A folder opened with O_PATH is a descriptor of this layer's own that
//   holds the folder's path; the *at calls join names to it.
// - A file's identity is its volume's serial number and its file index, and
//   its link count the system's: a second name, a hard link or a link to a
//   file is the same file, as on POSIX.
// - There are no unnamed files (O_TMPFILE fails, and the file layer makes a
//   file of its own name); renameat replaces its target in one step, which
//   Windows does only when asked (MOVEFILE_REPLACE_EXISTING).
// - Errors read as the GNU C library words them; a failure that only
//   Windows has keeps the system's own text.
#ifdef _WIN32
#include "platform/platform.hpp"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vpx {

namespace {

constexpr int FOLDER_BASE = 1 << 20; // folder descriptors, far above the C runtime's
std::vector<std::string> folders;     // by descriptor - FOLDER_BASE; "" is free

bool is_folder(int fd) {
    return fd >= FOLDER_BASE && fd - FOLDER_BASE < static_cast<int>(folders.size()) &&
           !folders[static_cast<std::size_t>(fd - FOLDER_BASE)].empty();
}

bool absolute(const char* name) { return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':'); }

// The path that `name` in the folder `dir` stands for.
std::string path_at(int dir, const char* name) {
    if (dir == AT_FDCWD || absolute(name) || !is_folder(dir)) return name;
    const std::string& base = folders[static_cast<std::size_t>(dir - FOLDER_BASE)];
    if (std::strcmp(name, ".") == 0) return base;
    const char last = base.back();
    return last == '/' || last == '\\' || last == ':' ? base + name : base + "\\" + name;
}

int fail(int code) {
    errno = code;
    return -1;
}

int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return EPERM;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return WINDOWS_ERROR_BASE + static_cast<int>(error);
    default:
        return EIO;
    }
}

int fail_last() { return fail(errno_of(GetLastError())); }

WinTime time_of(LONGLONG ticks) { // 100 ns since 1601
    return {ticks / 10000000, static_cast<long>((ticks % 10000000) * 100)};
}

// The status of an open handle; `link`: it is a link itself (not followed).
bool status_of(HANDLE h, WinStat& st, bool link) {
    st = WinStat{};
    const DWORD type = GetFileType(h);
    if (type != FILE_TYPE_DISK) {
        // A console, the null device or a pipe: no identity of its own.
        st.st_mode = (type == FILE_TYPE_PIPE ? S_IFIFO : S_IFCHR) | 0666;
        st.st_nlink = 1;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    st.st_dev = info.dwVolumeSerialNumber;
    st.st_ino = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    st.st_nlink = info.nNumberOfLinks;
    st.st_size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const bool readonly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (link) st.st_mode = VPX_S_IFLNK | 0777;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) st.st_mode = S_IFDIR | 0777;
    else st.st_mode = S_IFREG | (readonly ? 0444 : 0666);
    LARGE_INTEGER written;
    written.LowPart = info.ftLastWriteTime.dwLowDateTime;
    written.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
    st.st_mtim = time_of(written.QuadPart);
    FILE_BASIC_INFO basic;
    st.st_ctim = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ? time_of(basic.ChangeTime.QuadPart)
                                                                                        : st.st_mtim;
    return true;
}

int status_of_path(const std::string& path, WinStat* st, bool follow) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail_last();
    const bool link = !follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail_last();
    const bool done = status_of(h, *st, link);
    const DWORD error = GetLastError();
    CloseHandle(h);
    return done ? 0 : fail(errno_of(error));
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

} // namespace

namespace sys {

int open(const char* path, int flags, unsigned mode) { return openat(AT_FDCWD, path, flags, mode); }

int openat(int dir, const char* name, int flags, unsigned mode) {
    if (flags & O_TMPFILE) return fail(EOPNOTSUPP);
    const std::string path = path_at(dir, name);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool folder = exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (flags & O_PATH) {
        if (!exists) return fail_last();
        if ((flags & O_DIRECTORY) && !folder) return fail(ENOTDIR);
        std::size_t slot = 0;
        while (slot < folders.size() && !folders[slot].empty()) ++slot;
        if (slot == folders.size()) folders.emplace_back();
        folders[slot] = path.empty() ? "." : path;
        return FOLDER_BASE + static_cast<int>(slot);
    }
    const int access = flags & (O_WRONLY | O_RDWR);
    if (folder && access != O_RDONLY) return fail(EISDIR);
    if ((flags & O_NOFOLLOW) && exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return fail(ELOOP);
    if ((flags & O_CREAT) && (flags & O_EXCL) && exists) return fail(EEXIST);
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL)) disposition = CREATE_NEW;
    else if ((flags & O_CREAT) && (flags & O_TRUNC)) disposition = CREATE_ALWAYS;
    else if (flags & O_CREAT) disposition = OPEN_ALWAYS;
    else if (flags & O_TRUNC) disposition = TRUNCATE_EXISTING;
    const DWORD desired = access == O_WRONLY ? GENERIC_WRITE
                          : access == O_RDWR ? GENERIC_READ | GENERIC_WRITE
                                             : GENERIC_READ;
    DWORD attrs = FILE_FLAG_BACKUP_SEMANTICS;
    if ((flags & O_CREAT) && !exists && (mode & 0222) == 0) attrs |= FILE_ATTRIBUTE_READONLY;
    const HANDLE h = CreateFileA(path.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 disposition, attrs, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail_last();
    const int crt = _O_BINARY | (access == O_WRONLY ? _O_WRONLY : access == O_RDWR ? _O_RDWR : _O_RDONLY);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), crt);
    if (fd < 0) {
        CloseHandle(h);
        return fail(EMFILE);
    }
    return fd;
}

int close(int fd) {
    if (is_folder(fd)) {
        folders[static_cast<std::size_t>(fd - FOLDER_BASE)].clear();
        return 0;
    }
    return _close(fd);
}

long long read(int fd, void* buf, std::size_t n) {
    return _read(fd, buf, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}

long long write(int fd, const void* buf, std::size_t n) {
    return _write(fd, buf, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}

long long lseek(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }

// The read at an offset, the descriptor's position kept: nothing else runs
// between the seeks.
long long pread(int fd, void* buf, std::size_t n, long long offset) {
    const long long at = _lseeki64(fd, 0, SEEK_CUR);
    if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    const long long got = read(fd, buf, n);
    const int why = errno;
    if (_lseeki64(fd, at, SEEK_SET) < 0) return -1;
    errno = why;
    return got;
}

int fstat(int fd, WinStat* st) {
    if (is_folder(fd)) return status_of_path(folders[static_cast<std::size_t>(fd - FOLDER_BASE)], st, true);
    const HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE) return fail(EBADF);
    return status_of(h, *st, false) ? 0 : fail_last();
}

int stat(const char* path, WinStat* st) { return status_of_path(path, st, true); }

int fstatat(int dir, const char* name, WinStat* st, int flags) {
    return status_of_path(path_at(dir, name), st, (flags & AT_SYMLINK_NOFOLLOW) == 0);
}

long long readlinkat(int dir, const char* name, char* buf, std::size_t size) {
    const std::string path = path_at(dir, name);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail_last();
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return fail(EINVAL);
    // The file the link leads to, by its whole path.
    const HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail_last();
    char target[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleA(h, target, sizeof target, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= sizeof target) return fail(ENAMETOOLONG);
    const char* text = target;
    if (std::strncmp(text, "\\\\?\\", 4) == 0) text += 4;
    const std::size_t length = std::strlen(text);
    if (length > size) return fail(ENAMETOOLONG);
    std::memcpy(buf, text, length);
    return static_cast<long long>(length);
}

int linkat(int olddir, const char* oldname, int newdir, const char* newname, int flags) {
    if (flags & AT_EMPTY_PATH) return fail(ENOENT);
    const std::string from = path_at(olddir, oldname), to = path_at(newdir, newname);
    return CreateHardLinkA(to.c_str(), from.c_str(), nullptr) ? 0 : fail_last();
}

int renameat(int olddir, const char* oldname, int newdir, const char* newname) {
    const std::string from = path_at(olddir, oldname), to = path_at(newdir, newname);
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : fail_last();
}

int unlinkat(int dir, const char* name, int) { return DeleteFileA(path_at(dir, name).c_str()) ? 0 : fail_last(); }

int ftruncate(int fd, long long size) {
    const errno_t e = _chsize_s(fd, size);
    return e == 0 ? 0 : fail(e);
}

int fchmod(int, unsigned) { return 0; }          // Windows keeps only the read-only bit, set when a file is made
int fchown(int, unsigned, unsigned) { return 0; } // and no owner that a program gives

int fsync(int fd) { return FlushFileBuffers(handle_of(fd)) ? 0 : fail_last(); }

int faccessat(int dir, const char* name, int mode, int) {
    const DWORD attributes = GetFileAttributesA(path_at(dir, name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail_last();
    if ((mode & W_OK) && (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(EACCES);
    return 0;
}

int getpid() { return static_cast<int>(GetCurrentProcessId()); }
unsigned geteuid() { return 0; } // no folder here lets only a file's owner rename over it

int set_blocking(int) { return 0; }

int try_lock(int fd) {
    const HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    OVERLAPPED at {};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EAGAIN : errno_of(error);
}

int reserve(int fd, long long size) {
    if (size <= 0) return 0;
    const HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    FILE_STANDARD_INFO now {};
    if (!GetFileInformationByHandleEx(h, FileStandardInfo, &now, sizeof now)) return EOPNOTSUPP;
    if (now.AllocationSize.QuadPart >= size) return 0;
    // The allocation grows; the end of the file stays where it is.
    FILE_ALLOCATION_INFO space {};
    space.AllocationSize.QuadPart = size;
    if (SetFileInformationByHandle(h, FileAllocationInfo, &space, sizeof space)) return 0;
    const int why = errno_of(GetLastError());
    return why == ENOSPC ? ENOSPC : EOPNOTSUPP;
}

void sleep_ms(int ms) { Sleep(static_cast<DWORD>(ms)); }

int sync_folder(int dir) {
    const HANDLE h = CreateFileA(path_at(dir, ".").c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0; // a folder that cannot be opened to flush: the journal holds the rename
    (void)FlushFileBuffers(h);
    CloseHandle(h);
    return 0;
}

int folder_names(int dir, std::vector<std::string>& names) {
    WIN32_FIND_DATAA found;
    const HANDLE h = FindFirstFileA(path_at(dir, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : errno_of(GetLastError());
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return 0;
}

void* take_memory(std::size_t size) { return std::malloc(size); }
void give_back_memory(void* p, std::size_t) { std::free(p); }
void* take_table_memory(std::size_t size) { return std::calloc(size, 1); }
void give_back_table_memory(void* p, std::size_t) { std::free(p); }

bool process_gone(int pid) {
    if (pid <= 0) return false;
    const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    CloseHandle(h);
    return ended;
}

} // namespace sys

const char* error_text(int code) {
    if (code >= WINDOWS_ERROR_BASE) {
        static char text[512];
        const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                       static_cast<DWORD>(code - WINDOWS_ERROR_BASE), 0, text, sizeof text, nullptr);
        if (n == 0) return "Input/output error";
        std::size_t end = n;
        while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' || text[end - 1] == '.'))
            --end;
        text[end] = '\0';
        return text;
    }
    switch (code) {
    case EPERM: return "Operation not permitted";
    case ENOENT: return "No such file or directory";
    case EIO: return "Input/output error";
    case ENXIO: return "No such device or address";
    case EBADF: return "Bad file descriptor";
    case EAGAIN: return "Resource temporarily unavailable";
    case ENOMEM: return "Cannot allocate memory";
    case EACCES: return "Permission denied";
    case EBUSY: return "Device or resource busy";
    case EEXIST: return "File exists";
    case EXDEV: return "Invalid cross-device link";
    case ENOTDIR: return "Not a directory";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case EMFILE: return "Too many open files";
    case EFBIG: return "File too large";
    case ENOSPC: return "No space left on device";
    case EROFS: return "Read-only file system";
    case EPIPE: return "Broken pipe";
    case ENAMETOOLONG: return "File name too long";
    case ELOOP: return "Too many levels of symbolic links";
    case EOPNOTSUPP: return "Operation not supported";
    default: return std::strerror(code);
    }
}

std::size_t last_component(std::string_view path) {
    const std::size_t at = path.find_last_of("/\\:");
    return at == std::string_view::npos ? 0 : at + 1;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool names_device(const std::string& path) {
    if (path.empty()) return false;
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return false;
    // The system's answer: a device's full path is in the device space.
    if (std::strncmp(full, "\\\\.\\", 4) != 0) return false;
    const char* rest = full + 4;
    const bool pipe = _strnicmp(rest, "pipe\\", 5) == 0;
    const bool drive = rest[0] != '\0' && rest[1] == ':';
    return !pipe && !drive;
}

void prepare_standard_files() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) == -1) {
            const int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
            if (null >= 0 && null != fd) {
                _dup2(null, fd);
                _close(null);
            }
        }
        _setmode(fd, _O_BINARY); // the bytes as they are: no CR before LF
    }
}

} // namespace vpx
#endif
