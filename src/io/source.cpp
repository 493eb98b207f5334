// The source file, read once, whole, into memory at start, and both passes
// read that copy, so that a source edited during the run cannot give them
// two versions. A regular file is then checked for a change between the
// passes and at the end: the output is of the source as it was read, and a
// run during which it was saved anew says so.
#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
std::size_t source_memory_cap = 0;
bool source_mapped = false; // taken by take_memory, else by malloc

void release(char* data, std::size_t cap) {
    if (source_mapped) sys::give_back_memory(data, cap);
    else std::free(data);
    source_mapped = false;
}

// Memory of `grown_cap` bytes for the source, the `size` bytes of `data`
// kept: a regular file's first memory has its pages made at once.
char* grow(char* data, std::size_t size, std::size_t cap, std::size_t grown_cap) {
    if (data == nullptr && source_regular) {
        char* taken = static_cast<char*>(sys::take_memory(grown_cap));
        source_mapped = taken != nullptr;
        return taken;
    }
    if (!source_mapped) return static_cast<char*>(std::realloc(data, grown_cap));
    char* moved = static_cast<char*>(std::malloc(grown_cap));
    if (moved != nullptr) {
        std::memcpy(moved, data, size);
        release(data, cap);
    }
    return moved;
}

const char* source_path() { return run_files().source_name; }

// The source read whole, at most `limit` bytes (said as `limit_text`);
// false after a refusal. A regular file's buffer starts at its size, and
// what is read must be the file as it stood when it was opened: a file
// changed meanwhile is a change during the run.
bool read_source(std::size_t limit, const char* limit_text) {
    // One byte past the bound tells a source that goes on from one that ends there.
    const std::size_t most = limit + 1;
    const FileStat& opened = run_files().source;
    const std::size_t first = source_regular ? static_cast<std::size_t>(opened.st_size) + 1 : std::size_t{1} << 16;
    std::size_t cap = 0, size = 0;
    char* data = nullptr;
    int failed = 0;
    for (;;) {
        if (size == most) {
            release(data, cap);
            return refuse(source_regular ? Refusal::SOURCE_OVER_LIMIT : Refusal::SOURCE_TOO_LARGE, source_path(),
                          limit_text);
        }
        if (size == cap) {
            const std::size_t grown_cap = std::min(cap == 0 ? first : cap * 2, most);
            char* grown = grow(data, size, cap, grown_cap);
            if (grown == nullptr) {
                release(data, cap);
                return refuse(Refusal::OUT_OF_MEMORY);
            }
            data = grown;
            cap = grown_cap;
        }
        // Ends short only at the end or at a failure.
        size += read_all(source_fd, data + size, cap - size, failed);
        if (failed != 0 || size < cap) break;
    }
    if (failed != 0) {
        release(data, cap);
        return refuse(Refusal::CANNOT_READ_SOURCE, source_path(), error_text(failed));
    }
    FileStat now {};
    if (source_regular && (sys::fstat(source_fd, &now) != 0 || !unchanged_since(now, opened))) {
        release(data, cap);
        return refuse(Refusal::SOURCE_CHANGED, source_path());
    }
    source_memory = data;
    source_memory_size = size;
    source_memory_cap = cap;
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

bool open_source(const char* source, Refusal usage) {
    FileStat& st = run_files().source;
    run_files().source_name = source;
    source_fd = sys::open(source, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    // A source that cannot be opened is often a mistyped name or a switch
    // put first: the usage line follows, to say what to type.
    if (source_fd < 0 || sys::fstat(source_fd, &st) != 0) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, error_text(errno));
        return refuse(usage);
    }
    if (S_ISDIR(st.st_mode)) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, error_text(EISDIR));
        return refuse(usage);
    }
    source_regular = S_ISREG(st.st_mode);
    if (source_regular && static_cast<unsigned long long>(st.st_size) > REGULAR_SOURCE_LIMIT)
        return refuse(Refusal::SOURCE_OVER_LIMIT, source, "1 GiB");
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
    const bool read = source_regular ? read_source(REGULAR_SOURCE_LIMIT, "1 GiB")
                                     : read_source(STREAM_SOURCE_LIMIT, "64 MiB");
    if (!read) return false;
    if (is_mark(source_memory, source_memory_size)) mark_size = 3;
    reader_attach_memory(source_memory + mark_size, source_memory_size - mark_size);
    return true;
}

bool attach_source_text(std::string_view text, const char* name) {
    run_files().source_name = name;
    source_regular = false; // no file to check for a change
    char* data = grow(nullptr, 0, 0, text.size() + 1);
    if (data == nullptr) return refuse(Refusal::OUT_OF_MEMORY);
    std::memcpy(data, text.data(), text.size());
    source_memory = data;
    source_memory_size = text.size();
    source_memory_cap = text.size() + 1;
    mark_size = is_mark(source_memory, source_memory_size) ? 3 : 0;
    reader_attach_memory(source_memory + mark_size, source_memory_size - mark_size);
    return scan_source();
}

void rewind_source() {
    check_source();
    reader_attach_memory(source_memory + mark_size, source_memory_size - mark_size);
    // Pass 2 writes from here on.
    empty_output_for_pass_2();
}

void check_source_at_end() { check_source(); }

std::string_view source_in_memory() { return {source_memory + mark_size, source_memory_size - mark_size}; }

namespace {
// Told by the look at the whole source at the start (scan_source).
bool source_holds_control_line = false;
// A binary source that a run reads as what it is (accept_binary_source).
bool (*binary_source_taken)(std::string_view) = nullptr;
} // namespace

void accept_binary_source(bool (*is_taken)(std::string_view bytes)) { binary_source_taken = is_taken; }

namespace {
// The most bytes before the first line end of a text file: a line of the
// longest length read whole and its CR LF.
constexpr std::size_t FIRST_LINE_END_WITHIN = 4096 + 2;
// The bytes at the start whose kind tells a text from a binary file.
constexpr std::size_t HEAD_LOOKED_AT = 64 * 1024;

// Whether the source reads as text: no NUL byte; a line end early on, or
// else only characters a long line of text holds; and in its first 64 KB no
// more bytes of 128 and over than below (a disk image, a binary file).
bool looks_like_text(const char* bytes, std::size_t size) {
    if (size == 0) return true;
    if (std::memchr(bytes, '\0', size) != nullptr) return false;
    if (size > FIRST_LINE_END_WITHIN) {
        const std::string_view head(bytes, FIRST_LINE_END_WITHIN);
        const auto binary = [](char c) { return (c < 32 && c != '\t') || c > 126; }; // char may be signed
        if (head.find_first_of("\n\r") == std::string_view::npos && std::any_of(head.begin(), head.end(), binary))
            return false;
    }
    const std::size_t head = std::min(size, HEAD_LOOKED_AT);
    std::size_t high = 0, i = 0;
    for (; i + 8 <= head; i += 8) { // eight bytes at a time: their top bits counted
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        // A 1 in each byte whose top bit is set, summed into the top byte by
        // one multiply (no call, where the machine has no popcount).
        high += static_cast<std::size_t>((((word & 0x8080808080808080u) >> 7) * 0x0101010101010101u) >> 56);
    }
    for (; i < head; ++i) high += static_cast<unsigned char>(bytes[i]) >> 7;
    return high <= head / 2;
}
} // namespace

bool scan_source() {
    source_holds_control_line =
        may_hold_control_line(source_memory + mark_size, source_memory_size - mark_size, '\n', true);
    const bool taken = binary_source_taken != nullptr && binary_source_taken({source_memory, source_memory_size});
    if (!taken && !looks_like_text(source_memory, source_memory_size))
        return refuse(Refusal::NOT_A_TEXT_FILE, source_path());
    return true;
}

bool source_may_hold_control_line() { return source_holds_control_line; }

void close_source() {
    close_fd(source_fd);
    reader_attach(-1);
    if (source_memory != nullptr) release(source_memory, source_memory_cap);
    source_memory = nullptr;
    source_memory_size = source_memory_cap = 0;
    mark_size = 0;
}

void source_read_failed(int reason) {
    refuse(Refusal::CANNOT_READ_SOURCE, source_path(), error_text(reason));
    stop_run(STATUS_USAGE);
}

void reset_source() {
    close_source();
    source_holds_control_line = false;
    binary_source_taken = nullptr;
    source_regular = false;
}

} // namespace vpx
