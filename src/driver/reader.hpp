#pragma once

#include <cstddef>

namespace vpx {

// The reader takes the source from a descriptor, or from memory.
void reader_attach(int fd);
void reader_attach_memory(const char* data, std::size_t size);

// A look at the next line without reading it, when it lies whole in the
// reader's buffer: its text's length and first byte as `input` would take
// them. pass_line then goes past it, as a read of it would.
struct LinePeek {
    long text_length;
    char first; // NUL when the text is empty
    std::size_t end;
    bool after_cr; // the line ended at a CR that was the buffer's last byte
};
bool peek_line(LinePeek& peek); // false: not whole in the buffer (or no line left)
void pass_line(const LinePeek& peek);
void reset_reader();

} // namespace vpx
