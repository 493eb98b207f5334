// The source line reader. A line ends at CR, LF or CR LF; the text of a line
// ends at a NUL byte, and the first LINE_LIMIT characters of it are kept.
#pragma once

#include <cstddef>

namespace vpx {

inline constexpr long LINE_LIMIT = 4096;

// The next line's text into `text` (room for LINE_LIMIT characters), its kept
// length into `length`. After the last line a read finds the end: eof is 255.
void input(char* text, int& length);
extern unsigned char eof;
extern long input_length; // characters of the text last read, before any cut

// A read of the source failed: `failed` is called with the reason, and does
// not return (it reports and ends the run).
using ReadFailed = void (*)(int reason);
void reader_on_failure(ReadFailed failed);

// The reader takes the source from a descriptor, or from memory.
void reader_attach(int fd);
void reader_attach_memory(const char* data, std::size_t size);

// A look at the next line without reading it, when it lies whole in the
// reader's buffer: its text's length and first byte as `input` would take
// them. pass_line then goes past it, as a read of it would.
struct LinePeek {
    long text_length;
    char first; // NUL when the text is empty
    const char* text; // where the text lies in the buffer, until the next read
    std::size_t readable; // the bytes that may be read from text on
    std::size_t end;
    bool after_cr; // the line ended at a CR that was the buffer's last byte
};
bool peek_line(LinePeek& peek); // false: not whole in the buffer (or no line left)
void pass_line(const LinePeek& peek);
// The lines from the next one on that are empty or begin with a blank, a
// TAB or a "'", as long as each lies whole in the buffer, holds no NUL and
// is within LINE_LIMIT, at most `most` of them: passed over at once, as
// reads of them would leave the reader. Their count, the last one's length,
// and the first character of the last one that is not empty (NUL: none).
struct PlainLines {
    long long count = 0;
    long last_length = 0;
    char last_first = '\0';
};
PlainLines pass_plain_lines(long long most);
// The next line when it begins with a blank or a TAB, lies whole in the
// buffer, holds no NUL and is within LINE_LIMIT: its text, where it lies
// until the next read, and its length; the reader is past it, as a read of
// it leaves the reader. nullptr for any other line, the reader unchanged.
const char* take_code_line(long& length);
void reset_reader();
// How far the reader has come through a source in memory: the bytes passed
// and the bytes there are (both 0 for a source read from a descriptor).
void reader_progress(std::size_t& passed, std::size_t& size);
// The bytes the reader holds from the start of the next line on, without
// reading any (`avail` of them, maybe none): a look ahead that only guides.
const char* reader_ahead(std::size_t& avail);

// Whether bytes of a source may hold a line that reads as a control line
// ("tron", "label", "debug", "echo", "exit"): one that begins at the start of
// the source or after a CR or an LF, by any line end. `before` is the byte
// before them (a line end at the source's start), `last` says whether they
// end the source. A word cut by the end of the bytes counts: a false yes
// only costs speed.
bool may_hold_control_line(const char* bytes, std::size_t size, char before, bool last);

} // namespace vpx
