#include "io/console.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "io/read_write.hpp"
#include "platform/platform.hpp"

namespace vpx {

Writer::Writer(std::size_t capacity, bool crlf)
    : buf_(new char[capacity]), cap_(capacity), crlf_(crlf) {}

Writer::~Writer() { delete[] buf_; }

bool Writer::at_line_start() const { return (used_ > 0 ? buf_[used_ - 1] : last_) == '\n'; }

void Writer::flush() {
    if (used_ > 0) last_ = buf_[used_ - 1];
    if (sink_ != nullptr && used_ > 0) {
        const std::size_t room = sink_limit_ - std::min(sink_limit_, sink_->size());
        sink_->append(buf_, std::min(room, used_));
        copied_ += used_;
    }
    // After a failed write nothing more is written: the first failure is
    // what is reported.
    if (used_ > 0 && keep_ != nullptr) keep_->append(buf_, used_);
    if (used_ > 0 && error_ == 0 && fd_ >= 0) error_ = write_all(fd_, buf_, used_);
    used_ = 0;
}

void Writer::close() {
    flush();
    if (fd_ > 2 && sys::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
}

void Writer::write_crlf(std::string_view text) {
    while (!text.empty()) {
        const void* nl = std::memchr(text.data(), '\n', text.size());
        std::size_t run = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data())
                             : text.size();
        if (run > 0) {
            if (run > cap_ - used_) {
                write_raw_slow(text.substr(0, run));
            } else {
                std::memcpy(buf_ + used_, text.data(), run);
                used_ += run;
            }
        }
        if (!nl) return;
        put_raw('\r');
        put_raw('\n');
        text.remove_prefix(run + 1);
    }
}

void Writer::write_raw_slow(std::string_view text) {
    while (!text.empty()) {
        if (used_ == cap_) flush();
        std::size_t n = cap_ - used_;
        if (n > text.size()) n = text.size();
        std::memcpy(buf_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void Writer::number(long long n) {
    char digits[24];
    const int k = decimal(n, digits);
    write({digits, static_cast<std::size_t>(k)});
}

void Writer::printf(const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int k = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (k < 0) return;
    if (static_cast<std::size_t>(k) < sizeof small) {
        write({small, static_cast<std::size_t>(k)});
        return;
    }
    char* big = new char[static_cast<std::size_t>(k) + 1];
    va_start(ap, fmt);
    std::vsnprintf(big, static_cast<std::size_t>(k) + 1, fmt, ap);
    va_end(ap);
    write({big, static_cast<std::size_t>(k)});
    delete[] big;
}

namespace {
// "00" to "99", two digits at a time.
struct DigitPairs {
    char pair[200] = {};
    constexpr DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            pair[2 * i] = static_cast<char>('0' + i / 10);
            pair[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs DIGIT_PAIRS;
} // namespace

int decimal(long long n, char* out) {
    char digits[24];
    int k = sizeof digits; // the digits fill digits[k..] from the right
    unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    while (u >= 100) {
        const unsigned long long two = u % 100;
        u /= 100;
        k -= 2;
        digits[k] = DIGIT_PAIRS.pair[2 * two];
        digits[k + 1] = DIGIT_PAIRS.pair[2 * two + 1];
    }
    if (u >= 10) {
        k -= 2;
        digits[k] = DIGIT_PAIRS.pair[2 * u];
        digits[k + 1] = DIGIT_PAIRS.pair[2 * u + 1];
    } else {
        digits[--k] = static_cast<char>('0' + u);
    }
    int len = 0;
    if (n < 0) out[len++] = '-';
    const int count = static_cast<int>(sizeof digits) - k;
    std::memcpy(out + len, digits + k, static_cast<std::size_t>(count));
    return len + count;
}

Writer& console() {
    static Writer w(1 << 16, false);
    return w;
}
Writer& file_o() {
    static Writer w(1 << 16, true);
    return w;
}
Writer& bug() {
    static Writer w(1 << 20, true);
    return w;
}

} // namespace vpx
