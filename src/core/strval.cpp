#include "core/strval.hpp"

#include <cstdio>
#include <cstring>

#include "core/messages.hpp"
#include "io/console.hpp"

namespace vpx {

namespace {
const StrVal EMPTY{};

// Made by the compiler, so that no start-up writes its 70 KB: a run reads a
// few of its pages.
struct CharTable {
    StrVal entry[256];
    constexpr CharTable() {
        for (int n = 1; n < 256; ++n) {
            entry[n].buf[0] = static_cast<char>(n);
            entry[n].len = 1;
        }
    }
};
constexpr CharTable chrs_S; // entry 0 is the empty value
} // namespace

StrVal temp_S;
StrVal LNR__S;


StrVal literal(std::string_view text) {
    StrVal v;
    v.len = static_cast<int>(text.size() < STRING_LIMIT ? text.size() : STRING_LIMIT);
    std::memcpy(v.buf, text.data(), static_cast<std::size_t>(v.len));
    return v;
}

int join(StrVal& dest, const StrVal& first, const StrVal& second) {
    const bool order = (&dest == &second);
    if (&dest != &first) {
        std::memcpy(dest.buf, first.buf, static_cast<std::size_t>(first.len));
        dest.len = first.len;
    }
    if (order) {
        // The second operand is the destination itself, already overwritten:
        // it grows while it is read, so it only ends when it was empty.
        for (int i = 0; i < dest.len && dest.len <= STRING_LIMIT + 1; ++i)
            dest.buf[dest.len++] = dest.buf[i];
    } else {
        for (int i = 0; i < second.len; ++i) {
            dest.buf[dest.len++] = second.buf[i];
            if (dest.len > STRING_LIMIT + 1) break;
        }
    }
    return dest.len <= STRING_LIMIT ? 0 : 1;
}

int let(StrVal& dest, const StrVal& src) { return join(dest, src, EMPTY); }

// The report shows the operands as join left them: the destination, when it
// is one of them, holds what was built.
void join_or_stop_slow(int stmt, StrVal& dest, const StrVal& first, const StrVal& second) {
    if (join(dest, first, second))
        report_stop(&dest == &second ? Message::STRING_ORDER : Message::STRING_OVERFLOW, {stmt, first, second});
}
void let_or_stop_slow(int stmt, StrVal& dest, const StrVal& src) {
    if (let(dest, src)) report_stop(Message::STRING_OVERFLOW, {stmt, src, EMPTY});
}

StrVal& mid_S(StrVal& result, const StrVal& src, int start, int length) {
    // The rest of the source from start, then cut to length (0: to the end).
    // A value never passes 256 characters, so the copy of the rest cannot fail.
    const int from = start - 1;
    int n = (from >= 0 && from < src.len) ? src.len - from : 0;
    if (length != 0 && length < n) n = length;
    if (n > 0) std::memmove(result.buf, src.buf + from, static_cast<std::size_t>(n));
    result.len = n;
    return result;
}

const StrVal& chr_S(int code) { return chrs_S.entry[code & 0xFF]; }

namespace {
// Line numbers come one after the other, so the text of the number after the
// one asked for last is made ahead, while nothing waits for it: a copy with
// one added to its last digit (none when that digit is a 9 or the number is
// below 0). It is copied whole, so that no read of a value just stored in
// part has to wait for that store.
bool ahead = false; // ahead_text holds the text of ahead_n
long long ahead_n = 0;
int ahead_len = 0;
char ahead_text[16] = {};
} // namespace

StrVal& str_S(long long n) {
    if (ahead && n == ahead_n) {
        std::memcpy(LNR__S.buf, ahead_text, sizeof ahead_text);
        LNR__S.len = ahead_len;
    } else {
        LNR__S.len = decimal(n, LNR__S.buf);
    }
    const int len = LNR__S.len;
    if (n >= 0 && LNR__S.buf[len - 1] != '9') {
        std::memcpy(ahead_text, LNR__S.buf, sizeof ahead_text);
        ++ahead_text[len - 1];
        ahead_n = n + 1;
        ahead_len = len;
        ahead = true;
    } else {
        ahead = false;
    }
    return LNR__S;
}

std::string_view showquotes(const StrVal& v) { return v.view(); }

void reset_strings() {
    ahead = false;
    temp_S.clear();
    LNR__S.clear();
}

} // namespace vpx
