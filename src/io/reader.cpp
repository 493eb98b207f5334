// `input`: the source line reader, over a buffer of 64 KiB.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include "platform/platform.hpp"

#include "io/read_write.hpp"
#include "io/reader.hpp"

namespace vpx {

unsigned char eof = 0;
long input_length = 0;

namespace {
constexpr std::size_t BUFFER_SIZE = 1 << 16;
char buffer[BUFFER_SIZE];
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

// Where the next byte of one value lies in the buffer, at or after a
// position: found once for all the lines that lie before it, since most
// sources hold no NUL, and a file holds CR or LF at every line end but
// often not the other one.
struct NextByte {
    char byte;
    std::size_t at = 0;   // its position, buffer_end when there is none
    std::size_t from = 0; // where the search began
    bool known = false;
    std::size_t find(std::size_t pos) {
        if (!known || pos < from || at < pos) {
            const void* p = std::memchr(buffer + pos, byte, buffer_end - pos);
            at = p ? static_cast<std::size_t>(static_cast<const char*>(p) - buffer) : buffer_end;
            from = pos;
            known = true;
        }
        return at;
    }
};
NextByte next_nul{'\0'};
NextByte next_lf{'\n'};
NextByte next_cr{'\r'};

// The end of the line that begins at pos: its CR or LF, buffer_end when the
// line goes on past the buffer.
std::size_t line_end(std::size_t pos) { return std::min(next_lf.find(pos), next_cr.find(pos)); }

// The position after a line end at `at`: a CR directly followed by an LF
// ends the line together with it.
std::size_t past_line_end(std::size_t at, bool& pending_lf) {
    pending_lf = false;
    if (buffer[at++] != '\r') return at;
    if (at == buffer_end) pending_lf = true;
    else if (buffer[at] == '\n') ++at;
    return at;
}

// The next bytes of the source into the buffer, from memory or from the
// descriptor: their count, 0 at the end.
std::size_t next_bytes() {
    if (memory != nullptr) {
        const std::size_t n = std::min(memory_size - memory_pos, BUFFER_SIZE);
        std::memcpy(buffer, memory + memory_pos, n);
        memory_pos += n;
        return n;
    }
    if (reader_fd < 0) return 0;
    // One read: a short one is not the end, and the reader asks again.
    const long long n = read_some(reader_fd, buffer, BUFFER_SIZE);
    if (n < 0) read_failed(errno); // never returns
    return static_cast<std::size_t>(n);
}

bool refill() {
    next_nul.known = next_lf.known = next_cr.known = false;
    buffer_pos = 0;
    buffer_end = next_bytes();
    return buffer_end != 0;
}

// The bytes of the next line in the buffer, refilled when it is used up, and
// an LF that completes the last line's CR passed over: false at the end.
bool at_next_line() {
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
} // namespace

void reader_attach(int fd) {
    reader_fd = fd;
    memory = nullptr;
    memory_size = memory_pos = 0;
    buffer_pos = buffer_end = 0;
    after_cr = false;
    next_nul.known = next_lf.known = next_cr.known = false;
}

void reader_attach_memory(const char* data, std::size_t size) {
    reader_attach(-1);
    memory = data;
    memory_size = size;
}

// A line ends at an LF, a CR, or a CR and an LF together, so that a file
// saved on the CoCo (CR), on a PC (CR LF) or on Unix (LF) reads the same.
void input(char* line_text, int& line_length) {
    line_length = 0;
    long text = 0;        // characters of the text, also those past the limit
    bool cut = false;     // a NUL byte has ended the text
    bool took = false;    // at least one byte was taken
    while (at_next_line()) {
        const std::size_t end = line_end(buffer_pos);
        const std::size_t n = end - buffer_pos;
        if (n > 0) {
            took = true;
            if (!cut) {
                const std::size_t nul = std::min(next_nul.find(buffer_pos), end);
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
    const std::size_t end = line_end(buffer_pos);
    if (end == buffer_end) return false; // the line goes on past the buffer
    const std::size_t nul = std::min(next_nul.find(buffer_pos), end);
    const long text = static_cast<long>(nul - buffer_pos);
    peek.text_length = text;
    peek.first = text > 0 ? buffer[buffer_pos] : '\0';
    peek.end = past_line_end(end, peek.after_cr);
    return true;
}

void pass_line(const LinePeek& peek) {
    buffer_pos = peek.end;
    after_cr = peek.after_cr;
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
    const char* const end = bytes + size;
    if ((before == '\n' || before == '\r') && control_line_at(bytes, size, last)) return true;
    for (const char ends : {'\n', '\r'}) {
        for (const char* p = bytes; p < end;) {
            const void* at = std::memchr(p, ends, static_cast<std::size_t>(end - p));
            if (at == nullptr) break;
            p = static_cast<const char*>(at) + 1;
            if (control_line_at(p, static_cast<std::size_t>(end - p), last)) return true;
        }
    }
    return false;
}

void reader_on_failure(ReadFailed failed) { read_failed = failed; }

void reset_reader() {
    eof = 0;
    input_length = 0;
    reader_attach(-1);
}

} // namespace vpx
