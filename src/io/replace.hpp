// The replacement of a file in one step, for the output, the disk image and
// the cassette file, and the checks that a file or a name is still what it
// was at start.
#pragma once

#include <cstddef>
#include <string>
#include "platform/platform.hpp"

namespace vpx {

bool same_file(const FileStat& a, const FileStat& b);

// Whether `now` is the file `then` was taken of, with the same size and
// times: nothing was written to it or renamed over it since.
bool unchanged_since(const FileStat& now, const FileStat& then);

// Whether the name `name` in the folder `dir` still stands for what was
// checked at start: the file `old` when it `existed`, else nothing (a link
// is not followed). With `exact` the file must also be unchanged since
// (unchanged_since). 0, EEXIST, or the reason the look failed.
int name_as_checked(int dir, const std::string& name, bool existed, const FileStat& old, bool exact);

// Finds the folder and the name that a path stands for, following symbolic
// links in its last component: `dir` is opened on that folder (O_PATH).
// Returns 0 or the reason it failed.
int resolve_path(const std::string& path, int& dir, std::string& name);

// make_new_file: a new file for `name` in the folder `dir`, unnamed where the
// system has such files, else under a name of its own (`temp`); 0 or the
// reason. keep_mode_and_owner: the new file takes the old one's permission
// bits and, where this user may give it, its owner. put_new_file: the new
// file under `name`, over the old file when `replace`, else only under the
// free name; 0 or the reason, and `temp` keeps a name of its own that is
// still to be removed.
int make_new_file(int dir, const std::string& name, unsigned mode, int& fd, std::string& temp);
void keep_mode_and_owner(int fd, const FileStat& old);
int put_new_file(int dir, int fd, std::string& temp, const std::string& name, bool replace);

// Removes the new files of runs that ended before they removed them: names
// of this program's own pattern for `name` (".NAME.volpex-PID-N") in the
// folder `dir`, whose process PID is gone.
void remove_stale_files(int dir, const std::string& name);

// The file that `name` in the folder `dir` stands for, opened (O_RDONLY and
// `flags`, no link followed) and locked (sys::try_lock) from now until `fd`
// is closed, so that a second run on the same file waits for the first: a
// lock another open file holds is waited for, at most `wait_ms`. `check`
// looks at each file found by the name (its status, not followed) before it
// is opened; its false (a refusal already said) ends the look. A lock taken
// on a file the name no longer stands for (another run put its new file in
// its place meanwhile) is let go and the name looked up again.
enum class Locked { FILE, NO_FILE, IN_USE, REFUSED, FAILED };
Locked lock_named_file(int dir, const std::string& name, int flags, int wait_ms, bool (*check)(const FileStat&),
                       FileStat& st, int& fd, int& why);

// replace_whole_file's reason when the name no longer stands for what was
// checked at start.
inline constexpr int NAME_CHANGED = -2;

// A whole file of `size` bytes put under `name` in the folder `dir` in one
// step, for the cassette file: written to a new file beside it, synced, and
// put in place (the folder synced after) only while the name still stands
// for what was checked at start (`old` when it `existed`, unchanged since,
// and then with its mode and owner; else nothing). `lock`, the descriptor
// that holds the old file's lock (or -1), is closed just before the put
// where the system renames over no open file. Where the system has
// unnamed files, the new file has no name until it is whole and synced, so a
// run killed before that leaves nothing behind. 0, NAME_CHANGED or the reason.
int replace_whole_file(int dir, const std::string& name, bool existed, const FileStat& old, const void* data,
                       std::size_t size, int& lock);

} // namespace vpx
