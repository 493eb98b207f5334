// `input`: the source line reader, over a buffer of 64 KiB, or over the
// source in memory itself.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include "platform/platform.hpp"

#include "io/lanes.hpp"
#include "io/read_write.hpp"
#include "io/reader.hpp"

namespace vpx {

unsigned char eof = 0;
long input_length = 0;

namespace {
constexpr std::size_t BUFFER_SIZE = 1 << 16;
alignas(64) char storage[BUFFER_SIZE];
// The bytes the reader reads: the storage, or the source in memory itself.
const char* buffer = storage;
std::size_t buffer_pos = 0;
std::size_t buffer_end = 0;
int reader_fd = -1;
ReadFailed read_failed = nullptr;
// A source that is not a regular file is read whole at start and taken from
// memory in both passes.
const char* memory = nullptr;
std::size_t memory_size = 0;
std::size_t memory_pos = 0;
// The last line ended at a CR that was the buffer's last byte: an LF that
// opens the next bytes belongs to that line end.
bool after_cr = false;

// Where the line ends and the NULs lie: a bit for each of 64 bytes, set for
// an LF, a CR or a NUL; for the 64 bytes from a line's start while 64 are
// left in the buffer, else for a window of 64 bytes at a multiple of 64 (so
// that it never reads past the buffer), which then serves the lines that
// follow in it.
constexpr std::size_t NO_WINDOW = ~std::size_t{0};
std::size_t window_at = NO_WINDOW;
std::uint64_t window_bits = 0;

std::uint64_t stops_in_window(const char* p) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const Lanes b = load_lanes(p + 16 * k);
        bits |= std::uint64_t{lane_bits(equal(b, '\n') | equal(b, '\r') | equal(b, '\0'))} << (16 * k);
    }
    return bits;
}

// The first position from pos on that holds an LF, a CR or a NUL (a line
// end or the end of a line's text), buffer_end when none does: told at once
// when the window at hand holds it, else by the loop over the windows.
[[gnu::noinline]] std::size_t next_stop_in_windows(std::size_t pos) {
    for (;;) {
        if (pos >= buffer_end) return buffer_end;
        const std::size_t base = pos & ~std::size_t{63};
        if (base != window_at) {
            window_at = base;
            window_bits = stops_in_window(buffer + base);
        }
        const std::uint64_t bits = window_bits >> (pos - base);
        if (bits != 0) return std::min(pos + static_cast<std::size_t>(std::countr_zero(bits)), buffer_end);
        pos = base + 64;
    }
}
[[gnu::always_inline]] inline std::size_t next_stop(std::size_t pos) {
    // Most lines are shorter than 64 bytes: the 64 from pos tell their end
    // at once, without a test that goes one way for one line and the other
    // way for the next.
    if (pos + 64 <= buffer_end) [[likely]] {
        const std::uint64_t bits = stops_in_window(buffer + pos);
        if (bits != 0) [[likely]] return pos + static_cast<std::size_t>(std::countr_zero(bits));
    }
    if (pos < buffer_end && (pos & ~std::size_t{63}) == window_at) [[likely]] {
        const std::uint64_t bits = window_bits >> (pos & 63);
        if (bits != 0) return std::min(pos + static_cast<std::size_t>(std::countr_zero(bits)), buffer_end);
    }
    return next_stop_in_windows(pos);
}

// The stops of the 32 bytes from p.
std::uint32_t stops_in_half(const char* p) {
    const Lanes lo = load_lanes(p), hi = load_lanes(p + 16);
    return lane_bits(equal(lo, '\n') | equal(lo, '\r') | equal(lo, '\0')) |
           lane_bits(equal(hi, '\n') | equal(hi, '\r') | equal(hi, '\0')) << 16;
}
// next_stop for the code lines of pass 2, half of which are shorter than 32
// bytes: those 32 bytes looked at first, then the next 32.
[[gnu::always_inline]] inline std::size_t next_stop_short_first(std::size_t pos) {
    if (pos + 64 <= buffer_end) [[likely]] {
        if (const std::uint32_t bits = stops_in_half(buffer + pos); bits != 0)
            return pos + static_cast<std::size_t>(std::countr_zero(bits));
        if (const std::uint32_t bits = stops_in_half(buffer + pos + 32); bits != 0)
            return pos + 32 + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return next_stop(pos);
}

// The end of the line that begins at pos: its CR or LF, buffer_end when the
// line goes on past the buffer; text_end is where its text ends in the
// buffer (at its first NUL, else at the line's end).
std::size_t line_end(std::size_t pos, std::size_t& text_end) {
    std::size_t at = next_stop(pos);
    text_end = at;
    while (at < buffer_end && buffer[at] == '\0') at = next_stop(at + 1);
    return at;
}

// The position after a line end at `at`: a CR directly followed by an LF
// ends the line together with it.
std::size_t past_line_end(std::size_t at, bool& pending_lf) {
    pending_lf = false;
    if (buffer[at++] != '\r') return at;
    if (at == buffer_end) pending_lf = true;
    else if (buffer[at] == '\n') ++at;
    return at;
}

// The next bytes of the source in the buffer, from memory or from the
// descriptor: their count, 0 at the end. The bytes in memory are read where
// they lie, in whole windows of 64 bytes (so that no window reads past
// them); the last ones, fewer than 64, are copied to the storage.
std::size_t next_bytes() {
    if (memory != nullptr) {
        const std::size_t left = memory_size - memory_pos;
        const std::size_t n = left >= 64 ? left & ~std::size_t{63} : left;
        if (left >= 64) {
            buffer = memory + memory_pos;
        } else {
            std::memcpy(storage, memory + memory_pos, n);
            buffer = storage;
        }
        memory_pos += n;
        return n;
    }
    buffer = storage;
    if (reader_fd < 0) return 0;
    // One read: a short one is not the end, and the reader asks again.
    const long long n = read_some(reader_fd, storage, BUFFER_SIZE);
    if (n < 0) read_failed(errno); // never returns
    return static_cast<std::size_t>(n);
}

bool refill() {
    window_at = NO_WINDOW;
    buffer_pos = 0;
    buffer_end = next_bytes();
    return buffer_end != 0;
}

// The bytes of the next line in the buffer, refilled when it is used up, and
// an LF that completes the last line's CR passed over: false at the end.
[[gnu::noinline]] bool at_next_line_refilled() {
    for (;;) {
        if (buffer_pos == buffer_end && !refill()) {
            after_cr = false;
            return false;
        }
        if (!after_cr) return true;
        after_cr = false;
        if (buffer[buffer_pos] == '\n') ++buffer_pos;
    }
}
inline bool at_next_line() {
    if (buffer_pos != buffer_end && !after_cr) [[likely]] return true;
    return at_next_line_refilled();
}
} // namespace

void reader_attach(int fd) {
    reader_fd = fd;
    memory = nullptr;
    memory_size = memory_pos = 0;
    buffer_pos = buffer_end = 0;
    after_cr = false;
    window_at = NO_WINDOW;
}

void reader_attach_memory(const char* data, std::size_t size) {
    reader_attach(-1);
    memory = data;
    memory_size = size;
}

// A line ends at an LF, a CR, or a CR and an LF together, so that a file
// saved on the CoCo (CR), on a PC (CR LF) or on Unix (LF) reads the same.
void input(char* line_text, int& line_length) {
    // The common line: whole in the buffer, without a NUL, within the limit.
    if (!after_cr && buffer_pos < buffer_end) [[likely]] {
        const std::size_t at = next_stop(buffer_pos);
        const std::size_t k = at - buffer_pos;
        if (at < buffer_end && buffer[at] != '\0' && k <= static_cast<std::size_t>(LINE_LIMIT)) [[likely]] {
            std::memcpy(line_text, buffer + buffer_pos, k);
            line_length = static_cast<int>(k);
            input_length = static_cast<long>(k);
            buffer_pos = past_line_end(at, after_cr);
            eof = 0;
            return;
        }
    }
    line_length = 0;
    long text = 0;        // characters of the text, also those past the limit
    bool cut = false;     // a NUL byte has ended the text
    bool took = false;    // at least one byte was taken
    while (at_next_line()) {
        std::size_t nul;
        const std::size_t end = line_end(buffer_pos, nul);
        const std::size_t n = end - buffer_pos;
        if (n > 0) {
            took = true;
            if (!cut) {
                const std::size_t k = nul - buffer_pos;
                const long room = LINE_LIMIT - line_length;
                const std::size_t copy = static_cast<long>(k) < room ? k : static_cast<std::size_t>(room);
                std::memcpy(line_text + line_length, buffer + buffer_pos, copy);
                line_length += static_cast<int>(copy);
                text += static_cast<long>(k);
                cut = nul != end;
            }
        }
        buffer_pos = end;
        if (end < buffer_end) {
            buffer_pos = past_line_end(end, after_cr);
            eof = 0;
            input_length = text;
            return;
        }
    }
    input_length = text;
    // A last line without its line end is still a line; the next read is
    // the end-of-file read.
    eof = took ? 0 : 255;
}

bool peek_line(LinePeek& peek) {
    if (!at_next_line()) return false;
    std::size_t nul;
    const std::size_t end = line_end(buffer_pos, nul);
    if (end == buffer_end) return false; // the line goes on past the buffer
    const long text = static_cast<long>(nul - buffer_pos);
    peek.text_length = text;
    peek.first = text > 0 ? buffer[buffer_pos] : '\0';
    peek.text = buffer + buffer_pos;
    peek.readable = buffer_end - buffer_pos;
    peek.end = past_line_end(end, peek.after_cr);
    return true;
}

void pass_line(const LinePeek& peek) {
    buffer_pos = peek.end;
    after_cr = peek.after_cr;
}

namespace {
// Where the line that begins at pos ends (its CR or LF, `end`) and where the
// next begins (`next`), when it lies whole in the buffer, holds no NUL and is
// within the limit; false for any other line, which a read takes.
template <bool CODE_LINE = false>
[[gnu::always_inline]] inline bool plain_line_at(std::size_t pos, std::size_t& end, std::size_t& next) {
    end = CODE_LINE ? next_stop_short_first(pos) : next_stop(pos);
    if (end >= buffer_end || buffer[end] == '\0' || end - pos > static_cast<std::size_t>(LINE_LIMIT)) return false;
    next = end + 1;
    if (buffer[end] != '\r') return true;
    if (next == buffer_end) return false; // an LF that ends the line too may open the next bytes
    if (buffer[next] == '\n') ++next;
    return true;
}
} // namespace

namespace {
// The lines from pos on that pass_plain_lines passes, while they end at LFs
// in whole windows of 64 bytes: each window is looked at once, for all the
// lines that end in it, and the lines taken from where its bits tell. It
// stops before the first line it cannot tell of (a CR or a NUL in a window
// from the line's start on, the end of the whole windows, a line longer
// than the limit), which the loop over single lines then takes; pos is left
// at the start of the line it stops before.
[[gnu::always_inline]] inline bool plain_first(char first) {
    return first == ' ' || first == '\t' || first == '\'' || first == '\n';
}
[[gnu::always_inline]] inline void pass_lines_by_windows(std::size_t& pos, long long most, PlainLines& passed) {
    // A label line next, as in a run of them: no window looked at.
    if (pos >= buffer_end || !plain_first(buffer[pos])) return;
    std::size_t base = pos & ~std::size_t{63};
    while (base + 64 <= buffer_end) {
        std::uint64_t ends = 0, other = 0; // the LFs, the CRs and NULs
        for (int k = 0; k < 4; ++k) {
            const Lanes b = load_lanes(buffer + base + 16 * k);
            ends |= std::uint64_t{lane_bits(equal(b, '\n'))} << (16 * k);
            other |= std::uint64_t{lane_bits(equal(b, '\r') | equal(b, '\0'))} << (16 * k);
        }
        const unsigned from = pos > base ? static_cast<unsigned>(pos - base) : 0; // below 64
        if ((other >> from) != 0) return;
        for (ends &= ~std::uint64_t{0} << from; ends != 0; ends &= ends - 1) {
            if (passed.count >= most) return;
            const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
            const char first = buffer[pos];
            if (!plain_first(first)) return;
            if (end - pos > static_cast<std::size_t>(LINE_LIMIT)) return;
            passed.last_length = static_cast<long>(end - pos);
            if (end != pos) passed.last_first = first;
            ++passed.count;
            pos = end + 1;
        }
        base += 64;
        if (pos < base && base - pos > static_cast<std::size_t>(LINE_LIMIT)) return;
    }
}
} // namespace

PlainLines pass_plain_lines(long long most) {
    PlainLines passed;
    if (after_cr) return passed;
    std::size_t pos = buffer_pos;
    pass_lines_by_windows(pos, most, passed);
    while (passed.count < most && pos < buffer_end) {
        const char first = buffer[pos];
        if (first != ' ' && first != '\t' && first != '\'' && first != '\n' && first != '\r') break;
        std::size_t end, next;
        if (!plain_line_at(pos, end, next)) break;
        passed.last_length = static_cast<long>(end - pos);
        if (end != pos) passed.last_first = first;
        ++passed.count;
        pos = next;
    }
    buffer_pos = pos;
    return passed;
}

const char* take_code_line(long& length) {
    if (after_cr || buffer_pos >= buffer_end) return nullptr;
    const char first = buffer[buffer_pos];
    if (first != ' ' && first != '\t') return nullptr;
    std::size_t end, next;
    if (!plain_line_at<true>(buffer_pos, end, next)) return nullptr;
    const char* const text = buffer + buffer_pos;
    length = static_cast<long>(end - buffer_pos);
    buffer_pos = next;
    return text;
}

namespace {
// Whether the line that begins at p (with `avail` bytes from there) reads as
// a control line: a word, then a line end, a NUL (it ends the text) or the end.
bool control_line_at(const char* p, std::size_t avail, bool last) {
    static constexpr std::string_view WORDS[] = {"tron", "label", "debug", "echo", "exit"};
    if (avail == 0) return false;
    const char first = *p;
    if (first != 't' && first != 'l' && first != 'd' && first != 'e') return false;
    for (const std::string_view w : WORDS) {
        const std::size_t n = std::min(avail, w.size());
        if (std::memcmp(p, w.data(), n) != 0) continue;
        if (avail <= w.size()) return !last || avail == w.size();
        const char end = p[w.size()];
        if (end == '\n' || end == '\r' || end == '\0') return true;
    }
    return false;
}
} // namespace

bool may_hold_control_line(const char* bytes, std::size_t size, char before, bool last) {
    if ((before == '\n' || before == '\r') && control_line_at(bytes, size, last)) return true;
    // A line after the line end at i.
    const auto after = [&](std::size_t i) {
        return (bytes[i] == '\n' || bytes[i] == '\r') && control_line_at(bytes + i + 1, size - i - 1, last);
    };
    std::size_t i = 0;
    // Sixty-four bytes at a time: their line ends found at once, and only the
    // byte after each looked at for the first letter of a control word; the
    // last bytes one at a time.
    for (; i + 64 <= size; i += 64) {
        std::uint64_t ends = 0;
        for (int k = 0; k < 4; ++k) {
            const Lanes b = load_lanes(bytes + i + 16 * k);
            ends |= std::uint64_t{lane_bits(equal(b, '\n') | equal(b, '\r'))} << (16 * k);
        }
        for (; ends != 0; ends &= ends - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
            if (at == size) break;
            const char first = bytes[at];
            if ((first == 't' || first == 'l' || first == 'd' || first == 'e') &&
                control_line_at(bytes + at, size - at, last))
                return true;
        }
    }
    for (; i < size; ++i)
        if (after(i)) return true;
    return false;
}

void reader_on_failure(ReadFailed failed) { read_failed = failed; }

void reader_progress(std::size_t& passed, std::size_t& size) {
    passed = size = 0;
    if (memory == nullptr) return;
    size = memory_size;
    passed = memory_pos - (buffer_end - buffer_pos);
}

const char* reader_ahead(std::size_t& avail) {
    std::size_t at = buffer_pos;
    if (after_cr && at < buffer_end && buffer[at] == '\n') ++at;
    avail = buffer_end > at ? buffer_end - at : 0;
    return buffer + at;
}

void reset_reader() {
    eof = 0;
    input_length = 0;
    reader_attach(-1);
}

} // namespace vpx
