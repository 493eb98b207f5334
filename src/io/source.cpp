// The source file, read the same in both passes: a regular file is checked
// for a change between the passes and at the end; anything else (a pipe, a
// terminal, a device) is read whole into memory at start.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "io/files.hpp"
#include "io/read_write.hpp"
#include "io/reader.hpp"
#include "io/refusals.hpp"
#include "io/replace.hpp"
#include "io/run_files.hpp"
#include "io/stop.hpp"
#include "platform/platform.hpp"

namespace vpx {

namespace {

int source_fd = -1;
bool source_regular = false;
char* source_memory = nullptr;
std::size_t source_memory_size = 0;
// A UTF-8 byte-order mark (EF BB BF) at the very start of the source, as
// Windows Notepad saves one: its 3 bytes are passed over in both passes and
// by the look for control lines, so that line 1 is what follows it.
std::size_t mark_size = 0;
bool is_mark(const char* bytes, std::size_t size) {
    return size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF';
}

const char* source_path() { return run_files().source_name; }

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
        // Ends short only at the end or at a failure.
        size += read_all(source_fd, data + size, cap - size, failed);
        if (failed != 0 || size < cap) break;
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
    const FileStat& opened = run_files().source;
    FileStat now {}, named {};
    if (sys::fstat(source_fd, &now) != 0 || !unchanged_since(now, opened)) return false;
    // The name still stands for that file (an editor saves by renaming a new
    // file over the old one).
    return sys::stat(source_path(), &named) == 0 && same_file(named, opened);
}

void check_source() {
    if (source_unchanged()) return;
    refuse(Refusal::SOURCE_CHANGED, source_path());
    stop_run(STATUS_USAGE);
}

} // namespace

bool is_source_file(const FileStat& st) { return same_file(st, run_files().source); }

bool open_source(const char* source) {
    FileStat& st = run_files().source;
    run_files().source_name = source;
    source_fd = sys::open(source, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    // A source that cannot be opened is often a mistyped name or a switch
    // put first: the usage line follows, to say what to type.
    if (source_fd < 0 || sys::fstat(source_fd, &st) != 0) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, error_text(errno));
        return refuse(Refusal::USAGE);
    }
    if (S_ISDIR(st.st_mode)) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, error_text(EISDIR));
        return refuse(Refusal::USAGE);
    }
    source_regular = S_ISREG(st.st_mode);
    return true;
}

bool source_is_not_trace() {
    FileStat trace_stat {};
    if (sys::stat(TRACE_FILE, &trace_stat) == 0 && same_file(trace_stat, run_files().source))
        return refuse(Refusal::SOURCE_IS_TRACE, source_path(), TRACE_FILE);
    return true;
}

bool attach_source() {
    mark_size = 0;
    if (source_regular) {
        char head[3];
        long long n;
        do n = sys::pread(source_fd, head, sizeof head, 0);
        while (n < 0 && errno == EINTR);
        // A failed read is said by the reads of pass 1, in their place.
        if (n == 3 && is_mark(head, 3) && sys::lseek(source_fd, 3, SEEK_SET) == 3) mark_size = 3;
        reader_attach(source_fd);
        return true;
    }
    if (!read_stream_source()) return false;
    if (is_mark(source_memory, source_memory_size)) mark_size = 3;
    reader_attach_memory(source_memory + mark_size, source_memory_size - mark_size);
    return true;
}

void rewind_source() {
    check_source();
    if (source_regular) {
        const auto mark = static_cast<long long>(mark_size);
        if (sys::lseek(source_fd, mark, SEEK_SET) != mark) source_read_failed(errno);
        reader_attach(source_fd);
    } else {
        reader_attach_memory(source_memory + mark_size, source_memory_size - mark_size);
    }
    // Pass 2 writes from here on.
    empty_output_for_pass_2();
}

void check_source_at_end() { check_source(); }

bool source_may_hold_control_line() {
    if (!source_regular)
        return may_hold_control_line(source_memory + mark_size, source_memory_size - mark_size, '\n', true);
    static char chunk[1 << 16];
    char before = '\n';
    for (auto offset = static_cast<long long>(mark_size);;) {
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
    mark_size = 0;
}

void source_read_failed(int reason) {
    refuse(Refusal::CANNOT_READ_SOURCE, source_path(), error_text(reason));
    stop_run(STATUS_USAGE);
}

void reset_source() {
    close_source();
    source_regular = false;
}

} // namespace vpx
