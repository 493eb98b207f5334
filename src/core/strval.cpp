#include "core/strval.hpp"

#include <cstdio>
#include <cstring>

#include "core/messages.hpp"
#include "io/console.hpp"

namespace vpx {

namespace {
const StrVal EMPTY{};

// CHR$ of every code: the character c stands at position c, and sixteen
// bytes follow the last, so that each is an operand. Made by the compiler.
struct CharTable {
    char at[256 + 16] = {};
    constexpr CharTable() {
        for (int n = 0; n < 256; ++n) at[n] = static_cast<char>(n);
    }
};
constexpr CharTable chrs;
} // namespace

StrVal temp_S;
StrVal LNR__S;


FixedText literal(std::string_view text) {
    FixedText v;
    v.len = static_cast<int>(text.size() < 16 ? text.size() : 16);
    std::memcpy(v.buf, text.data(), static_cast<std::size_t>(v.len));
    return v;
}

int join(StrVal& dest, Text first, Text second) {
    const bool order = (dest.buf == second.buf);
    if (dest.buf != first.buf) {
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

int let(StrVal& dest, Text src) { return join(dest, src, EMPTY); }

void translation_too_long() { report_stop(Message::LINE_TOO_LONG_TO_TRANSLATE, {STRING_LIMIT}); }

void join_or_stop_slow(int stmt, StrVal& dest, Text first, Text second) {
    static_cast<void>(stmt); // the stop names the line, not the statement
    if (join(dest, first, second)) translation_too_long();
}
void let_or_stop_slow(int stmt, StrVal& dest, Text src) {
    static_cast<void>(stmt);
    if (let(dest, src)) translation_too_long();
}

StrVal& mid_S(StrVal& result, Text src, int start, int length) {
    // The rest of the source from start, then cut to length (0: to the end).
    // A value never passes 4096 characters, so the copy of the rest cannot fail.
    const int from = start - 1;
    int n = (from >= 0 && from < src.len) ? src.len - from : 0;
    if (length != 0 && length < n) n = length;
    if (n > 0) std::memmove(result.buf, src.buf + from, static_cast<std::size_t>(n));
    result.len = n;
    return result;
}

Text chr_S(int code) {
    const int c = code & 0xFF;
    return {chrs.at + c, c == 0 ? 0 : 1};
}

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

std::string_view showquotes(Text v) { return v.view(); }

void reset_strings() {
    ahead = false;
    temp_S.clear();
    LNR__S.clear();
}

} // namespace vpx
