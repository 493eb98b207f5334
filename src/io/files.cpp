// The files of a run. No user file is ever lost and no failure passes as
// success:
// - the source is read the same in both passes: a regular file is checked
//   for a change between the passes and at the end, anything else (a pipe,
//   a terminal, a device) is read whole into memory at start;
// - the output is written to a new, unnamed file in the folder of the old
//   one and put in its place by a rename at the end, so that a run killed or
//   stopped by a file problem leaves the old output whole. An output that is
//   a link is replaced where it points; one with several hard links, or one
//   that is no regular file (a device, a FIFO), is written in place;
// - "bug.bas" is opened only when a control line asks for a trace, without
//   following a link, and checked on its descriptor before it is emptied.
// Every folder and name is looked up once: what is replaced or checked
// later is reached through the descriptors taken at start.
#include "io/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/console.hpp"
#include "io/reader.hpp"
#include "io/stop.hpp"
#include "platform/platform.hpp"

namespace vpx {

namespace {
constexpr const char* REFUSAL_TEXT[] = {
    "volpex: usage: volpex SOURCE [-l] [-x] [-q] -oOUTPUT\n",
    "volpex: cannot open source file %s: %s\n",
    "volpex: no output file: name it with -oPATH\n",
    "volpex: the output path after -o is empty\n",
    "volpex: cannot create output file %s: %s\n",
    "volpex: output file %s is the source file %s\n",
    "volpex: output file %s is the trace file %s\n",
    "volpex: source file %s is the trace file %s\n",
    "volpex: the disk image path after -d is empty\n",
    "volpex: output name %s does not fit an RS-DOS disk: %s\n",
    "volpex: cannot use disk image %s: %s\n",
    "volpex: disk image %s is not a 35-track RS-DOS disk image of 161280 bytes: %s\n",
    "volpex: disk image %s is damaged: %s\n",
    "volpex: disk image %s is the source file %s\n",
    "volpex: disk image %s is the output file %s\n",
    "volpex: disk image %s is the trace file %s\n",
    "volpex: source file %s holds more than %s, the most read from a pipe or a device\n",
    "volpex: cannot read source file %s: %s\n",
    "volpex: source file %s changed during the run\n",
    "volpex: cannot write output file %s: %s\n",
    "volpex: cannot write trace file %s: %s\n",
    "volpex: disk image %s has no room for %s\n",
    "volpex: disk image %s has no free directory entry for %s\n",
    "volpex: disk image %s changed during the run\n",
    "volpex: cannot write disk image %s: %s\n",
    "volpex: %s left unchanged: %s\n",
    "volpex: cannot write standard output: %s\n",
};
static_assert(sizeof REFUSAL_TEXT / sizeof REFUSAL_TEXT[0] == static_cast<std::size_t>(Refusal::COUNT));

} // namespace

bool refuse(Refusal what, const char* first, const char* second) {
    if (!console().at_line_start()) console().put('\n');
    console().printf(REFUSAL_TEXT[static_cast<int>(what)], first, second);
    return false;
}

bool same_file(const FileStat& a, const FileStat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

namespace {

template <typename Time>
bool same_time(const Time& a, const Time& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void close_fd(int& fd) {
    if (fd >= 0) sys::close(fd);
    fd = -1;
}

// --- the source ----------------------------------------------------------

int source_fd = -1;
bool source_regular = false;
FileStat source_stat {}; // taken when the source was opened
char* source_memory = nullptr;
std::size_t source_memory_size = 0;

const char* source_name = "";
const char* source_path() { return source_name; }

// A source that is no regular file, read whole; false after a refusal.
bool read_stream_source() {
    // One byte past the bound tells a stream that goes on from one that ends there.
    constexpr std::size_t most = STREAM_SOURCE_LIMIT + 1;
    std::size_t cap = 0, size = 0;
    char* data = nullptr;
    int failed = 0;
    for (;;) {
        if (size == most) {
            std::free(data);
            return refuse(Refusal::SOURCE_TOO_LARGE, source_path(), "64 MiB");
        }
        if (size == cap) {
            const std::size_t grown_cap = cap == 0 ? std::size_t{1} << 16 : std::min(cap * 2, most);
            char* grown = static_cast<char*>(std::realloc(data, grown_cap));
            if (grown == nullptr) {
                failed = ENOMEM;
                break;
            }
            data = grown;
            cap = grown_cap;
        }
        const ssize_t n = sys::read(source_fd, data + size, cap - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = errno;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (failed != 0) {
        std::free(data);
        return refuse(Refusal::CANNOT_READ_SOURCE, source_path(), error_text(failed));
    }
    source_memory = data;
    source_memory_size = size;
    return true;
}

// Whether the source is still the file that was opened, as it was then.
bool source_unchanged() {
    if (!source_regular) return true;
    FileStat now {}, named {};
    if (sys::fstat(source_fd, &now) != 0) return false;
    if (!same_file(now, source_stat) || now.st_size != source_stat.st_size ||
        !same_time(now.st_ctim, source_stat.st_ctim) || !same_time(now.st_mtim, source_stat.st_mtim))
        return false;
    // The name still stands for that file (an editor saves by renaming a new
    // file over the old one).
    return sys::stat(source_path(), &named) == 0 && same_file(named, source_stat);
}

void check_source() {
    if (source_unchanged()) return;
    refuse(Refusal::SOURCE_CHANGED, source_path());
    stop_run(STATUS_USAGE);
}

// --- the output ------------------------------------------------------------

const std::string no_output;
const std::string* output_path = &no_output; // as the command line names it

enum class OutputMode { NONE, REPLACE, IN_PLACE };
OutputMode output_mode = OutputMode::NONE;
int output_dir = -1;          // the folder of the file replaced (REPLACE)
std::string output_name;      // its name in that folder
bool output_existed = false;  // an old output stands there
FileStat output_stat {};   // the old output (when it existed)
int output_fd = -1;           // what is written: the new file, or the output itself
bool output_emptied = false;  // IN_PLACE: emptied for this run
std::string output_temp;      // REPLACE without an unnamed file: the new file's own name
int old_output_fd = -1;       // the old output, open while the new file is made

// Whether the output's name still stands for what was checked at start: the
// old output, or nothing. 0 or EEXIST (or the reason the look failed).
int name_as_checked() {
    FileStat named {};
    if (sys::fstatat(output_dir, output_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && !output_existed ? 0 : errno;
    return output_existed && same_file(named, output_stat) ? 0 : EEXIST;
}

// The output is written where it is, through `fd`.
bool write_in_place(int fd) {
    close_fd(output_dir);
    output_mode = OutputMode::IN_PLACE;
    output_fd = fd;
    return true;
}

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
        const ssize_t n = sys::readlinkat(next, name.c_str(), target, sizeof target - 1);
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

namespace {

// A name of a new file's own beside `name`: ".NAME.volpex-PID-N".
std::string temp_name(const std::string& name, int attempt) {
    return "." + name + ".volpex-" + std::to_string(sys::getpid()) + "-" + std::to_string(attempt);
}

} // namespace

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

namespace {

// The new file of a REPLACE run, in the output's folder; 0 or the reason.
int create_new_output() {
    const int why = make_new_file(output_dir, output_name, output_existed ? (output_stat.st_mode & 07777) : 0666,
                                  output_fd, output_temp);
    if (why == 0 && output_existed) keep_mode_and_owner(output_fd, output_stat);
    return why;
}

// Puts the new file in the place of the output; 0 or the reason. The old
// output is replaced only while its name still stands for it; an unnamed
// new file takes a free name by a link, which a taken name refuses.
int link_new_output() {
    if (!(output_temp.empty() && !output_existed))
        if (const int why = name_as_checked(); why != 0) return why;
    return put_new_file(output_dir, output_fd, output_temp, output_name, output_existed);
}

// Empties an output written in place, once; 0 or the reason.
int empty_in_place() {
    if (output_mode != OutputMode::IN_PLACE || output_emptied) return 0;
    output_emptied = true;
    if (!S_ISREG(output_stat.st_mode)) return 0; // a device or a FIFO has nothing to empty
    return sys::ftruncate(output_fd, 0) == 0 ? 0 : errno;
}

// Prepares the output: refuses what may not be written, then makes the new
// file (or keeps the output open to write it in place). False after a
// refusal.
bool prepare_output() {
    const char* output = output_path->c_str();
    // Opened for writing without creating or emptying anything: a read-only
    // output is refused here, and the file's identity is taken. A FIFO with
    // no reader is waited for, as a write to it would.
    int fd = sys::open(output, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) fd = sys::open(output, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    output_existed = fd >= 0;
    if (fd < 0 && errno != ENOENT) return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, error_text(errno));
    if (fd >= 0) {
        if (sys::fstat(fd, &output_stat) != 0 || sys::set_blocking(fd) != 0) {
            const int reason = errno;
            sys::close(fd);
            return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, error_text(reason));
        }
        FileStat trace {};
        const bool is_source = same_file(output_stat, source_stat);
        const bool is_trace = !is_source && sys::stat(TRACE_FILE, &trace) == 0 && same_file(trace, output_stat);
        if (is_source || is_trace) {
            sys::close(fd);
            return is_source ? refuse(Refusal::OUTPUT_IS_SOURCE, output, source_path())
                             : refuse(Refusal::OUTPUT_IS_TRACE, output, TRACE_FILE);
        }
        if (!S_ISREG(output_stat.st_mode) || output_stat.st_nlink != 1) return write_in_place(fd);
    }

    const int why = resolve_path(*output_path, output_dir, output_name);
    if (why != 0) {
        if (fd >= 0) sys::close(fd);
        return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, error_text(why));
    }
    if (fd >= 0) {
        // The name found must be the file that was opened; where it is not
        // (the path changed meanwhile, or a link of /proc), the file is
        // written in place.
        if (name_as_checked() != 0) return write_in_place(fd);
        // In a folder with the sticky bit (/tmp) only a file's owner renames
        // over it: another user's writable output is written in place.
        FileStat folder {};
        const uid_t me = sys::geteuid();
        if (me != 0 && sys::fstat(output_dir, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            output_stat.st_uid != me && folder.st_uid != me)
            return write_in_place(fd);
        old_output_fd = fd; // kept until the new file is made
    } else {
        // The name found must still be free: what took it meanwhile was not
        // checked, and is never replaced.
        if (const int taken = name_as_checked(); taken != 0) {
            close_fd(output_dir);
            return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, error_text(taken));
        }
        // A new output named "bug.bas" in the working directory would be
        // the trace file: decided by the folder and the name.
        FileStat folder {}, here {};
        if (same_name(output_name, TRACE_FILE) && sys::fstat(output_dir, &folder) == 0 && sys::stat(".", &here) == 0 &&
            same_file(folder, here)) {
            close_fd(output_dir);
            return refuse(Refusal::OUTPUT_IS_TRACE, output, TRACE_FILE);
        }
    }
    output_mode = OutputMode::REPLACE;
    return true;
}

// The output of a run that stopped on a file problem: the new file is
// dropped, the old output stays as it was.
void drop_output() {
    if (!output_temp.empty()) sys::unlinkat(output_dir, output_temp.c_str(), 0);
    output_temp.clear();
}

// --- the trace file ----------------------------------------------------------

bool trace_tried = false;
int trace_fd = -1;
const FileStat* guarded_image = nullptr; // the disk image, which the trace must not be

} // namespace

bool is_source_file(const FileStat& st) { return same_file(st, source_stat); }
bool is_old_output(const FileStat& st) { return output_existed && same_file(st, output_stat); }
bool is_new_output_at(const FileStat& folder, const std::string& name) {
    FileStat dir {};
    return output_mode == OutputMode::REPLACE && !output_existed && same_name(name, output_name) &&
           sys::fstat(output_dir, &dir) == 0 && same_file(dir, folder);
}

void prepare_process() { prepare_standard_files(); }

bool open_source(const char* source) {
    source_name = source;
    source_fd = sys::open(source, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    // A source that cannot be opened is often a mistyped name or a switch
    // put first: the usage line follows, to say what to type.
    if (source_fd < 0 || sys::fstat(source_fd, &source_stat) != 0) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, error_text(errno));
        return refuse(Refusal::USAGE);
    }
    if (S_ISDIR(source_stat.st_mode)) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, error_text(EISDIR));
        return refuse(Refusal::USAGE);
    }
    source_regular = S_ISREG(source_stat.st_mode);
    return true;
}

bool source_is_not_trace() {
    FileStat trace_stat {};
    if (sys::stat(TRACE_FILE, &trace_stat) == 0 && same_file(trace_stat, source_stat))
        return refuse(Refusal::SOURCE_IS_TRACE, source_path(), TRACE_FILE);
    return true;
}

bool prepare_output(const std::string& path) {
    output_path = &path;
    return prepare_output();
}

void abandon_output() { close_fd(old_output_fd); }

bool start_reading_and_writing() {
    if (source_regular) {
        reader_attach(source_fd);
    } else {
        if (!read_stream_source()) {
            close_fd(old_output_fd);
            return false;
        }
        reader_attach_memory(source_memory, source_memory_size);
    }
    if (output_mode == OutputMode::REPLACE) {
        const int why = create_new_output();
        if (why != 0 && old_output_fd >= 0) {
            // No new file can be made beside a writable output (a folder
            // that is not writable): it is written in place.
            write_in_place(old_output_fd);
            old_output_fd = -1;
        } else if (why != 0) {
            return refuse(Refusal::CANNOT_CREATE_OUTPUT, output_path->c_str(), error_text(why));
        }
        close_fd(old_output_fd);
    }
    file_o().attach(output_fd);
    return true;
}

void rewind_source() {
    check_source();
    if (source_regular) {
        if (sys::lseek(source_fd, 0, SEEK_SET) != 0) source_read_failed(errno);
        reader_attach(source_fd);
    } else {
        reader_attach_memory(source_memory, source_memory_size);
    }
    // Pass 2 writes from here on.
    if (const int why = empty_in_place(); why != 0) {
        refuse(Refusal::CANNOT_WRITE_OUTPUT, output_path->c_str(), error_text(why));
        stop_run(STATUS_USAGE);
    }
}

void check_source_at_end() { check_source(); }

bool source_may_hold_control_line() {
    if (!source_regular) return may_hold_control_line(source_memory, source_memory_size, '\n', true);
    static char chunk[1 << 16];
    char before = '\n';
    for (long long offset = 0;;) {
        const long long n = sys::pread(source_fd, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true; // the reads of pass 1 say what is wrong, in their place
        const auto size = static_cast<std::size_t>(n);
        // A short read is not taken for the end: only a read of nothing is.
        if (size == 0) return false;
        if (may_hold_control_line(chunk, size, before, false)) return true;
        before = chunk[size - 1];
        offset += n;
    }
}

void close_source() {
    close_fd(source_fd);
    reader_attach(-1);
    std::free(source_memory);
    source_memory = nullptr;
    source_memory_size = 0;
}

void source_read_failed(int reason) {
    refuse(Refusal::CANNOT_READ_SOURCE, source_path(), error_text(reason));
    stop_run(STATUS_USAGE);
}

const char* open_trace_file() {
    if (trace_tried) return trace_fd >= 0 ? nullptr : "not opened";
    trace_tried = true;
    // Never through a link, never emptied before it is known to be a
    // regular file that is neither the source nor the output; a FIFO with no
    // reader does not hold the run.
    int fd = sys::open(TRACE_FILE, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    const char* reason = nullptr;
    int why = errno;
    FileStat st {};
    if (fd < 0) {
        FileStat named {};
        if (why == ELOOP || why == EISDIR || why == ENXIO ||
            (sys::fstatat(AT_FDCWD, TRACE_FILE, &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode)))
            reason = "not a regular file";
    } else if (sys::fstat(fd, &st) != 0) {
        why = errno;
    } else if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
    } else if (same_file(st, source_stat)) {
        reason = "is the source file";
    } else if (output_existed && same_file(st, output_stat)) {
        reason = "is the output file";
    } else if (guarded_image != nullptr && same_file(st, *guarded_image)) {
        reason = "is the disk image";
    } else if (sys::ftruncate(fd, 0) != 0) {
        why = errno;
    } else {
        (void)sys::set_blocking(fd);
        trace_fd = fd;
        bug().attach(fd);
        return nullptr;
    }
    if (fd >= 0) sys::close(fd);
    return reason != nullptr ? reason : error_text(why);
}

void guard_image(const FileStat* image) { guarded_image = image; }

int finish_output(int status) {
    close_source();
    // The output is put in place unless the run stopped on a file problem.
    file_o().flush();
    int why = file_o().error();
    file_o().attach(-1);
    if (output_mode != OutputMode::NONE && status != STATUS_USAGE) {
        if (why == 0) why = empty_in_place();
        if (why == 0 && output_mode == OutputMode::REPLACE) why = link_new_output();
        if (output_mode == OutputMode::IN_PLACE) { // a close can report a write that failed
            const int closed = sys::close(output_fd);
            if (closed != 0 && why == 0) why = errno;
            output_fd = -1;
        }
        if (why != 0) {
            refuse(Refusal::CANNOT_WRITE_OUTPUT, output_path->c_str(), error_text(why));
            status = STATUS_USAGE;
        }
    }
    drop_output();
    close_fd(old_output_fd);
    close_fd(output_fd);
    close_fd(output_dir);
    output_mode = OutputMode::NONE;
    return status;
}

int finish_trace_and_console(int status) {
    bug().close();
    if (bug().error() != 0) refuse(Refusal::CANNOT_WRITE_TRACE, TRACE_FILE, error_text(bug().error()));
    trace_fd = -1;

    // Standard output: a closed pipe only ends the console; any other
    // failure is said on standard error and fails the run.
    console().flush();
    const int lost = console().error();
    if (lost != 0 && lost != EPIPE) {
        char text[256];
        const int n = std::snprintf(text, sizeof text, REFUSAL_TEXT[static_cast<int>(Refusal::CANNOT_WRITE_STDOUT)],
                                    error_text(lost));
        if (n > 0) (void)!sys::write(2, text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
        status = STATUS_USAGE;
    }
    return status;
}

void reset_files() {
    close_source();
    close_fd(output_fd);
    close_fd(old_output_fd);
    close_fd(output_dir);
    close_fd(trace_fd);
    output_mode = OutputMode::NONE;
    output_name.clear();
    output_temp.clear();
    output_existed = false;
    output_emptied = false;
    output_stat = {};
    source_stat = {};
    source_regular = false;
    source_name = "";
    output_path = &no_output;
    trace_tried = false;
    guarded_image = nullptr;
}

} // namespace vpx
