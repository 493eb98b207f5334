// `input`: the source line reader, with text mode done here (a CR directly
// before the LF is dropped) and the text of a line ending at a NUL byte.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "driver/driver.hpp"
#include "driver/files.hpp"
#include "driver/reader.hpp"

namespace vpx {

int intch = 0;
unsigned char eof = 0;
long input_length = 0;

namespace {
constexpr std::size_t BUFFER_SIZE = 1 << 16;
char buffer[BUFFER_SIZE];
std::size_t buffer_pos = 0;
std::size_t buffer_end = 0;
int reader_fd = -1;
// A source that is not a regular file is read whole at start and taken from
// memory in both passes.
const char* memory = nullptr;
std::size_t memory_size = 0;
std::size_t memory_pos = 0;

// The position of the first NUL byte at or after `next_nul_from` in the
// buffer (buffer_end when there is none), found once for all the lines that
// lie before it: most sources hold no NUL at all.
std::size_t next_nul = 0;
std::size_t next_nul_from = 0;

// The first NUL among the bytes from..to of the buffer, or nullptr.
const char* find_nul(std::size_t from, std::size_t to) {
    if (from < next_nul_from || next_nul < from) { // that NUL is behind: look again
        const void* nul = std::memchr(buffer + from, '\0', buffer_end - from);
        next_nul = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : buffer_end;
        next_nul_from = from;
    }
    return next_nul < to ? buffer + next_nul : nullptr;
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
    for (;;) {
        const ssize_t n = ::read(reader_fd, buffer, BUFFER_SIZE);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) source_read_failed(errno); // never taken for the end of the file
        return static_cast<std::size_t>(n);
    }
}

bool refill() {
    next_nul = next_nul_from = 0;
    buffer_pos = 0;
    buffer_end = next_bytes();
    if (buffer_end == 0) return false;
    const void* nul = std::memchr(buffer, '\0', buffer_end);
    next_nul = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : buffer_end;
    return true;
}
} // namespace

void reader_attach(int fd) {
    reader_fd = fd;
    memory = nullptr;
    memory_size = memory_pos = 0;
    buffer_pos = buffer_end = 0;
    next_nul = next_nul_from = 0;
}

void reader_attach_memory(const char* data, std::size_t size) {
    reader_attach(-1);
    memory = data;
    memory_size = size;
}

void input(StrVal& line) {
    line.len = 0;
    long text = 0;        // characters of the text, also those past the limit
    bool cut = false;     // a NUL byte has ended the text
    bool took = false;    // at least one byte was taken
    char last = 0;        // the byte taken last
    for (;;) {
        if (buffer_pos == buffer_end && !refill()) break;
        const char* run = buffer + buffer_pos;
        const std::size_t avail = buffer_end - buffer_pos;
        const void* nl = std::memchr(run, '\n', avail);
        const std::size_t n = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - run) : avail;
        if (n > 0) {
            took = true;
            last = run[n - 1];
            if (!cut) {
                const char* nul = find_nul(buffer_pos, buffer_pos + n);
                const std::size_t k = nul ? static_cast<std::size_t>(nul - run) : n;
                const long room = LINE_LIMIT - line.len;
                const std::size_t copy = static_cast<long>(k) < room ? k : static_cast<std::size_t>(room);
                std::memcpy(line.buf + line.len, run, copy);
                line.len += static_cast<int>(copy);
                text += static_cast<long>(k);
                cut = nul != nullptr;
            }
        }
        buffer_pos += n;
        if (nl) {
            ++buffer_pos;
            // Text mode: CR LF ends a line like LF.
            if (last == '\r' && !cut) {
                if (text <= LINE_LIMIT) --line.len;
                --text;
            }
            intch = '\n';
            eof = 0;
            input_length = text;
            return;
        }
    }
    input_length = text;
    intch = 0;
    // A last line without its line feed is still a line; the next read is
    // the end-of-file read.
    eof = took ? 0 : 255;
}

bool peek_line(LinePeek& peek) {
    if (buffer_pos == buffer_end && !refill()) return false;
    const char* run = buffer + buffer_pos;
    const std::size_t avail = buffer_end - buffer_pos;
    const void* nl = std::memchr(run, '\n', avail);
    if (!nl) return false; // the line goes on past the buffer
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(nl) - run);
    const char* nul = find_nul(buffer_pos, buffer_pos + n);
    long text = nul ? nul - run : static_cast<long>(n);
    if (!nul && n > 0 && run[n - 1] == '\r') --text; // text mode, as `input` does
    peek.text_length = text;
    peek.first = text > 0 ? run[0] : '\0';
    peek.end = buffer_pos + n + 1;
    return true;
}

void pass_line(const LinePeek& peek) { buffer_pos = peek.end; }

void reset_reader() {
    intch = 0;
    eof = 0;
    input_length = 0;
    reader_attach(-1);
}

} // namespace vpx
