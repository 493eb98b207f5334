// The trace file "bug.bas": opened only when a control line first asks for
// a trace, never through a link, and checked on its descriptor before it is
// emptied. At the end of the run it is closed, then standard output is
// checked.
#include <cerrno>

#include "io/console.hpp"
#include "io/files.hpp"
#include "io/refusals.hpp"
#include "io/replace.hpp"
#include "io/run_files.hpp"
#include "io/stop.hpp"
#include "platform/platform.hpp"

namespace vpx {

namespace {

bool trace_tried = false;
int trace_fd = -1;

} // namespace

const char* open_trace_file() {
    if (trace_tried) return trace_fd >= 0 ? nullptr : "not opened";
    trace_tried = true;
    const RunFiles& files = run_files();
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
    } else if (same_file(st, files.source)) {
        reason = "is the source file";
    } else if (files.output_existed && same_file(st, files.output)) {
        reason = "is the output file";
    } else if (is_guarded_file(Guarded::IMAGE, st)) {
        reason = "is the disk image";
    } else if (is_guarded_file(Guarded::TAPE, st)) {
        reason = "is the cassette file";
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

int finish_trace_and_console(int status) {
    bug().close();
    if (bug().error() != 0) refuse(Refusal::CANNOT_WRITE_TRACE, TRACE_FILE, error_text(bug().error()));
    trace_fd = -1;

    // Standard output: a closed pipe only ends the console; any other
    // failure is said on standard error and fails the run.
    console().flush();
    const int lost = console().error();
    if (lost != 0 && lost != EPIPE) {
        refuse_on_stderr(Refusal::CANNOT_WRITE_STDOUT, error_text(lost));
        status = STATUS_USAGE;
    }
    return status;
}

void reset_trace_file() {
    close_fd(trace_fd);
    trace_tried = false;
}

} // namespace vpx
