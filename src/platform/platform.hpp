// What differs by system, for the file layer. On POSIX systems the file
// layer makes the system's own calls; on Windows the same calls, with the
// same meaning, are made over the Win32 API (platform/windows.cpp), so that
// the file layer says each of its rules once for both.
#pragma once

#include <cstddef>
#include <string_view>

#ifdef _WIN32
#include "platform/windows_posix.hpp"
#else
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

// The text of an errno value, worded as the GNU C library words it on every
// system; on Windows, a failure that only Windows has (a file locked by
// another program) in the system's own words.
const char* error_text(int code);

// Where the last component of a path begins: after its last "/" (or, on
// Windows, "\" or a drive's ":"); 0 when the path is one component.
std::size_t last_component(std::string_view path);

// Whether two names in one folder are the same name (Windows ignores case).
bool same_name(std::string_view a, std::string_view b);

// Standard input, output and error ready for a run: one that is closed is
// opened on the null device, so that no file of the run takes its place;
// bytes go out as they are (Windows adds no CR); a closed pipe is an error,
// not a signal.
void prepare_standard_files();

} // namespace vpx
