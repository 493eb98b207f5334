// Buffered writers for standard output, the output file and the trace file.
// Text mode is done here: a writer in CR LF mode writes every "\n" as CR LF.
#pragma once

#include <string>
#include <string_view>

// printf's formats as the GNU C library reads them, also where the C runtime
// is Windows' (MinGW builds with __USE_MINGW_ANSI_STDIO).
#ifdef __MINGW32__
#define VPX_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define VPX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif

namespace vpx {

class Writer {
public:
    Writer(std::size_t capacity, bool crlf);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void attach(int fd) { fd_ = fd; keep_ = nullptr; error_ = 0; last_ = '\n'; }
    // Everything flushed from now on is kept in `keep` instead of written.
    void attach_memory(std::string* keep) {
        attach(-1);
        keep_ = keep;
    }
    // Attached to `fd` again after a time elsewhere, with the failure it had
    // there (`error`, from error()) kept.
    void reattach(int fd, int error) {
        attach(fd);
        error_ = error;
    }
    bool attached() const { return fd_ >= 0 || keep_ != nullptr; }
    int fd() const { return fd_; }
    // Flush, close the descriptor (unless it is standard output) and detach.
    void close();
    void flush();
    // Whether the last byte written ended a line (or nothing was written yet).
    bool at_line_start() const;
    // The first write or close that failed: its errno, else 0.
    int error() const { return error_; }
    // Everything flushed from now on is also copied to `sink`, its first
    // `limit` bytes; copied() counts all of it. nullptr stops the copy.
    void copy_to(std::string* sink, std::size_t limit) {
        sink_ = sink;
        sink_limit_ = limit;
        copied_ = 0;
    }
    std::size_t copied() const { return copied_; }

    void write(std::string_view text) {
        if (crlf_) { write_crlf(text); return; }
        if (text.size() > cap_ - used_) { write_raw_slow(text); return; }
        __builtin_memcpy(buf_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    // Bytes written as they are, line ends included (text already in CR LF form).
    void write_bytes(std::string_view bytes) {
        if (bytes.size() > cap_ - used_) { write_raw_slow(bytes); return; }
        __builtin_memcpy(buf_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    // A line of text and its line end; the text holds no "\n" of its own.
    void write_line(std::string_view text) {
        if (text.size() + 2 > cap_ - used_) [[unlikely]] {
            write(text);
            put('\n');
            return;
        }
        __builtin_memcpy(buf_ + used_, text.data(), text.size());
        used_ += text.size();
        if (crlf_) buf_[used_++] = '\r';
        buf_[used_++] = '\n';
    }
    void put(char c) {
        if (crlf_ && c == '\n') { put_raw('\r'); }
        put_raw(c);
    }
    void number(long long n);
    void printf(const char* fmt, ...) VPX_PRINTF_FORMAT(2, 3);

private:
    void put_raw(char c) {
        if (used_ == cap_) flush();
        buf_[used_++] = c;
    }
    void write_crlf(std::string_view text);
    void write_raw_slow(std::string_view text);

    char* buf_;
    std::size_t cap_;
    std::size_t used_ = 0;
    int fd_ = -1;
    bool crlf_;
    int error_ = 0;
    char last_ = '\n'; // the last byte of what was flushed
    std::string* keep_ = nullptr;
    std::string* sink_ = nullptr;
    std::size_t sink_limit_ = 0;
    std::size_t copied_ = 0;
};

// Decimal text of n into out (room for 20 characters); returns its length.
int decimal(long long n, char* out);

Writer& console();  // standard output, plain LF
Writer& file_o();   // the output file, CR LF
Writer& bug();      // the trace file "bug.bas", CR LF

} // namespace vpx
