// `input`: the source line reader, with text mode done here (a CR directly
// before the LF is dropped) and the text of a line ending at a NUL byte.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "driver/driver.hpp"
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

bool refill() {
    buffer_pos = buffer_end = 0;
    if (reader_fd < 0) return false;
    for (;;) {
        ssize_t n = ::read(reader_fd, buffer, BUFFER_SIZE);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false; // the end of the file; a read error ends it too
        buffer_end = static_cast<std::size_t>(n);
        return true;
    }
}
} // namespace

void reader_attach(int fd) {
    reader_fd = fd;
    buffer_pos = buffer_end = 0;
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
                const void* nul = std::memchr(run, '\0', n);
                const std::size_t k = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - run) : n;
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

void reset_reader() {
    intch = 0;
    eof = 0;
    input_length = 0;
    reader_attach(-1);
}

} // namespace vpx
