// The output file. It is written to a new, unnamed file in the folder of
// the old one, synced, and put in its place by a rename at the end (the
// folder synced after it), so that a run killed or stopped by a file problem,
// or a power cut, leaves the old output whole. An output that is a link is
// replaced where it points; one with several hard links, one that is no
// regular file (a device, a FIFO), or one beside which no new file can be
// made, is written in place: the translation is kept in memory and written
// over it only at the end of a run that writes an output.
// Its folder and name are looked up once, at start: what is replaced or
// checked later is reached through the descriptors taken then.
#include <algorithm>
#include <utility>
#include <vector>
#include <cerrno>
#include <string>

#include "io/console.hpp"
#include "io/files.hpp"
#include "io/read_write.hpp"
#include "io/refusals.hpp"
#include "io/replace.hpp"
#include "io/run_files.hpp"
#include "io/stop.hpp"
#include "platform/platform.hpp"

namespace vpx {

namespace {

const std::string no_output;
const std::string* output_path = &no_output; // as the command line names it

enum class OutputMode { NONE, REPLACE, IN_PLACE };
OutputMode output_mode = OutputMode::NONE;
int output_dir = -1;          // the folder of the file replaced (REPLACE)
std::string output_name;      // its name in that folder
int output_fd = -1;           // what is written: the new file, or the output itself
std::string in_place_text;    // IN_PLACE: the translation, written at the end
std::string output_temp;      // REPLACE without an unnamed file: the new file's own name
int old_output_fd = -1;       // the old output, open while the new file is made
std::string kept;             // the program's first kept_limit bytes (keep_program)
// The lines packed to load, as written and as translated, in the order written.
std::vector<std::pair<std::string, std::string>> packed_to_load;
std::size_t kept_limit = 0;

// Whether the output's name still stands for what was checked at start: the
// old output, or nothing. 0 or EEXIST (or the reason the look failed).
int output_name_as_checked() {
    return name_as_checked(output_dir, output_name, run_files().output_existed, run_files().output, false);
}

// The output is written where it is, through `fd`.
bool write_in_place(int fd) {
    close_fd(output_dir);
    output_mode = OutputMode::IN_PLACE;
    output_fd = fd;
    return true;
}

// The new file of a REPLACE run, in the output's folder; 0 or the reason.
int create_new_output() {
    const RunFiles& files = run_files();
    const int why = make_new_file(output_dir, output_name, files.output_existed ? (files.output.st_mode & 07777) : 0666,
                                  output_fd, output_temp);
    if (why == 0 && files.output_existed) keep_mode_and_owner(output_fd, files.output);
    return why;
}

// Whether the file `st` is the one that standard output (1) or standard
// error (2) writes to: that descriptor, else 0.
int standard_file_of(const FileStat& st);

// link_new_output's reason when the output's name came to stand for what may
// not be replaced.
constexpr int OUTPUT_CHANGED = -2;

// What the output's name stands for at the end: nothing (`taken` false), or
// a file that the new output replaces: the old output, or a file that took
// the name during the run (another run's output: the later run wins) and
// passes the checks the old output passed at start. 0, OUTPUT_CHANGED (a
// link, a folder, a file with other names, a file of the run), or the
// reason the look failed.
int look_at_output_name(bool& taken) {
    const RunFiles& files = run_files();
    FileStat now {}, trace {};
    taken = sys::fstatat(output_dir, output_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (!taken) return errno == ENOENT ? 0 : errno;
    if (files.output_existed && same_file(now, files.output)) return 0;
    if (!S_ISREG(now.st_mode) || now.st_nlink != 1 || same_file(now, files.source) ||
        (sys::stat(TRACE_FILE, &trace) == 0 && same_file(trace, now)) || standard_file_of(now) != 0 ||
        is_guarded_file(Guarded::IMAGE, now) || is_guarded_file(Guarded::TAPE, now))
        return OUTPUT_CHANGED;
    return 0;
}

// Puts the new file in the place of the output, synced before and its folder
// after; 0, OUTPUT_CHANGED or the reason. An unnamed new file takes a free
// name by a link, which refuses a name taken meanwhile: then the name is
// looked at again.
int link_new_output() {
    if (sys::fsync(output_fd) != 0) return errno;
    for (int attempt = 0;; ++attempt) {
        bool taken = false;
        if (const int why = look_at_output_name(taken); why != 0) return why;
        const int why = put_new_file(output_dir, output_fd, output_temp, output_name, taken);
        if (why == EEXIST && !taken && attempt < 3) continue;
        return why != 0 ? why : sys::sync_folder(output_dir);
    }
}

// The space for the translation set aside in an output written in place,
// before a byte of the old output is touched; 0 or the reason, and then the
// old output is as it was. Where the file system sets no space aside, the
// part of the translation past the old output's end is written there first,
// and taken away again when that fails.
int reserve_in_place() {
    const auto size = static_cast<long long>(in_place_text.size());
    const int why = sys::reserve(output_fd, size);
    if (why != EOPNOTSUPP) return why;
    FileStat now {};
    if (sys::fstat(output_fd, &now) != 0) return errno;
    if (now.st_size >= size) return 0;
    int failed = sys::lseek(output_fd, now.st_size, SEEK_SET) == now.st_size ? 0 : errno;
    if (failed == 0)
        failed = write_all(output_fd, in_place_text.data() + now.st_size, static_cast<std::size_t>(size - now.st_size));
    if (failed != 0) (void)sys::ftruncate(output_fd, now.st_size);
    return failed;
}

// Writes the translation over an output written in place; 0 or the reason.
// A regular file gets its space first (a full disk leaves the old output as
// it was), then its new length, then the text; a device or a FIFO has
// nothing to reserve, cut or sync.
int write_in_place_text() {
    const bool regular = S_ISREG(run_files().output.st_mode);
    if (regular) {
        if (const int why = reserve_in_place(); why != 0) return why;
        if (sys::ftruncate(output_fd, static_cast<long long>(in_place_text.size())) != 0) return errno;
        if (sys::lseek(output_fd, 0, SEEK_SET) != 0) return errno;
    }
    if (const int why = write_all(output_fd, in_place_text.data(), in_place_text.size()); why != 0) return why;
    return regular && sys::fsync(output_fd) != 0 ? errno : 0;
}

// The null device and a file without an identity of its own (on Windows a
// console or a pipe) are no one's.
int standard_file_of(const FileStat& st) {
    if (st.st_dev == 0 && st.st_ino == 0) return 0;
    FileStat null {};
    if (!S_ISREG(st.st_mode) && sys::stat("/dev/null", &null) == 0 && same_file(null, st)) return 0;
    for (int fd = 1; fd <= 2; ++fd) {
        FileStat standard {};
        if (sys::fstat(fd, &standard) == 0 && same_file(standard, st)) return fd;
    }
    return 0;
}

// Prepares the output: refuses what may not be written, then makes the new
// file (or keeps the output open to write it in place). False after a
// refusal.
bool prepare_output() {
    RunFiles& files = run_files();
    const char* output = output_path->c_str();
    // A name the system takes for a device (on Windows NUL.BAS, AUX, CON) is
    // no file: refused, as the disk image and the cassette file refuse it,
    // before anything is opened.
    if (names_device(*output_path)) return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, "not a regular file");
    // Opened for writing without creating or emptying anything: a read-only
    // output is refused here, and the file's identity is taken. A FIFO with
    // no reader is waited for, as a write to it would.
    int fd = sys::open(output, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) fd = sys::open(output, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    files.output_existed = fd >= 0;
    if (fd < 0 && errno != ENOENT) return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, error_text(errno));
    if (fd >= 0) {
        if (sys::fstat(fd, &files.output) != 0 || sys::set_blocking(fd) != 0) {
            const int reason = errno;
            sys::close(fd);
            return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, error_text(reason));
        }
        FileStat trace {};
        const bool is_source = same_file(files.output, files.source);
        const bool is_trace = !is_source && sys::stat(TRACE_FILE, &trace) == 0 && same_file(trace, files.output);
        if (is_source || is_trace) {
            sys::close(fd);
            return is_source ? refuse(Refusal::OUTPUT_IS_SOURCE, output, files.source_name)
                             : refuse(Refusal::OUTPUT_IS_TRACE, output, TRACE_FILE);
        }
        // The console goes on writing there: replaced or emptied, every
        // message after it would be lost.
        if (const int standard = standard_file_of(files.output); standard != 0) {
            sys::close(fd);
            return refuse(standard == 1 ? Refusal::OUTPUT_IS_STDOUT : Refusal::OUTPUT_IS_STDERR, output);
        }
        if (!S_ISREG(files.output.st_mode) || files.output.st_nlink != 1) return write_in_place(fd);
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
        if (output_name_as_checked() != 0) return write_in_place(fd);
        // In a folder with the sticky bit (/tmp) only a file's owner renames
        // over it: another user's writable output is written in place.
        FileStat folder {};
        const uid_t me = sys::geteuid();
        if (me != 0 && sys::fstat(output_dir, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            files.output.st_uid != me && folder.st_uid != me)
            return write_in_place(fd);
        old_output_fd = fd; // kept until the new file is made
    } else {
        // The name found must still be free: what took it meanwhile was not
        // checked, and is never replaced.
        if (const int taken = output_name_as_checked(); taken != 0) {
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

} // namespace

bool is_old_output(const FileStat& st) { return run_files().output_existed && same_file(st, run_files().output); }
bool is_new_output_at(const FileStat& folder, const std::string& name) {
    FileStat dir {};
    return output_mode == OutputMode::REPLACE && !run_files().output_existed && same_name(name, output_name) &&
           sys::fstat(output_dir, &dir) == 0 && same_file(dir, folder);
}

bool prepare_output(const std::string& path) {
    output_path = &path;
    return prepare_output();
}

void abandon_output() { close_fd(old_output_fd); }

void discard_output() {
    file_o().attach(-1);
    drop_output();
    output_mode = OutputMode::NONE;
}

bool start_reading_and_writing() {
    if (!attach_source() || !scan_source()) {
        close_fd(old_output_fd);
        return false;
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
    if (output_mode == OutputMode::IN_PLACE) file_o().attach_memory(&in_place_text);
    else file_o().attach(output_fd);
    return true;
}

void empty_output_for_pass_2() {
    file_o().flush();
    in_place_text.clear();
}

int finish_output(int status) {
    close_source();
    // The output is put in place unless the run stopped on a file problem.
    file_o().flush();
    int why = file_o().error();
    file_o().attach(-1);
    if (output_mode != OutputMode::NONE && status != STATUS_USAGE) {
        if (why == 0 && output_mode == OutputMode::REPLACE) {
            why = link_new_output();
            if (why == 0) remove_stale_files(output_dir, output_name);
        }
        if (output_mode == OutputMode::IN_PLACE) {
            if (why == 0) why = write_in_place_text();
            const int closed = sys::close(output_fd); // a close can report a write that failed
            if (closed != 0 && why == 0) why = errno;
            output_fd = -1;
        }
        if (why == OUTPUT_CHANGED) {
            refuse(Refusal::OUTPUT_CHANGED, output_path->c_str());
            status = STATUS_USAGE;
        } else if (why != 0) {
            refuse(Refusal::CANNOT_WRITE_OUTPUT, output_path->c_str(), error_text(why));
            status = STATUS_USAGE;
        }
    }
    std::string().swap(in_place_text);
    drop_output();
    close_fd(old_output_fd);
    close_fd(output_fd);
    close_fd(output_dir);
    output_mode = OutputMode::NONE;
    return status;
}

void keep_program(std::size_t limit) {
    if (limit <= kept_limit) return;
    kept_limit = limit;
    file_o().copy_to(&kept, limit);
}

bool kept_program(std::size_t limit, std::string& text) {
    text.clear();
    if (file_o().copied() > std::min(limit, kept_limit)) return false;
    text.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (!(kept[i] == '\n' && i > 0 && kept[i - 1] == '\r')) text += kept[i];
    return true;
}

void line_packed_to_load(std::string_view written, std::string_view translated) {
    packed_to_load.emplace_back(written, translated);
}

std::string text_to_tokenize(const std::string& text) {
    if (packed_to_load.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0; // the next packed line, in the order of the text's lines
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find('\r', from), text.size());
        const std::string_view line = std::string_view(text).substr(from, end - from);
        if (next < packed_to_load.size() && line == packed_to_load[next].first) out += packed_to_load[next++].second;
        else out += line;
        if (end < text.size()) out += '\r';
        from = end + 1;
    }
    return out;
}

Kept program_to_put(bool prepared, const char* path, const char* unchanged, std::size_t limit, std::string& text) {
    if (!prepared) return Kept::NOTHING;
    if (unchanged != nullptr) {
        refuse(Refusal::LEFT_UNCHANGED, path, unchanged);
        return Kept::NOTHING;
    }
    return kept_program(limit, text) ? Kept::WHOLE : Kept::CUT;
}

void reset_output() {
    file_o().copy_to(nullptr, 0);
    kept.clear();
    kept_limit = 0;
    packed_to_load.clear();
    close_fd(output_fd);
    close_fd(old_output_fd);
    close_fd(output_dir);
    output_mode = OutputMode::NONE;
    output_name.clear();
    output_temp.clear();
    std::string().swap(in_place_text);
    output_path = &no_output;
}

} // namespace vpx
