// On Windows: the POSIX constants and the file status that the file layer
// uses, for the sys:: calls of platform/windows.cpp. Values the C runtime
// already has (O_CREAT, S_IFREG, ...) are its own; the others are chosen so
// that they meet none of its bits.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

using uid_t = unsigned;

struct WinTime {
    long long tv_sec;
    long tv_nsec;
};

// What the file layer reads of a file: its identity (the volume's serial
// number and the file index), its kind and write bits, its size and times.
struct WinStat {
    unsigned long long st_dev;
    unsigned long long st_ino;
    unsigned long st_nlink;
    unsigned st_mode;
    long long st_size;
    unsigned st_uid;
    unsigned st_gid;
    WinTime st_mtim;
    WinTime st_ctim;
};

#ifndef S_IFMT
#define S_IFMT 0170000
#endif
#ifndef S_IFREG
#define S_IFREG 0100000
#endif
#ifndef S_IFDIR
#define S_IFDIR 0040000
#endif
#ifndef S_IFCHR
#define S_IFCHR 0020000
#endif
#ifndef S_IFIFO
#define S_IFIFO 0010000
#endif
#define VPX_S_IFLNK 0120000
#ifndef S_ISVTX
#define S_ISVTX 01000
#endif
#undef S_ISREG
#undef S_ISDIR
#undef S_ISLNK
#define S_ISREG(m) (((m) & S_IFMT) == S_IFREG)
#define S_ISDIR(m) (((m) & S_IFMT) == S_IFDIR)
#define S_ISLNK(m) (((m) & S_IFMT) == VPX_S_IFLNK)

#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0x010000
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0x020000
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x040000
#endif
#ifndef O_PATH
#define O_PATH 0x080000
#endif
#ifndef O_TMPFILE
#define O_TMPFILE 0x100000
#endif

#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_EACCESS 0x200
#define AT_SYMLINK_FOLLOW 0x400
#define AT_EMPTY_PATH 0x1000

#ifndef F_OK
#define F_OK 0
#endif
#ifndef X_OK
#define X_OK 1
#endif
#ifndef W_OK
#define W_OK 2
#endif

#ifndef ELOOP
#define ELOOP 114
#endif
#ifndef EOPNOTSUPP
#define EOPNOTSUPP 130
#endif
#ifndef EROFS
#define EROFS 30
#endif

// An errno value that stands for a Win32 error which no errno value means
// (a file locked by another program): this base plus the error's number.
inline constexpr int WINDOWS_ERROR_BASE = 0x40000000;
