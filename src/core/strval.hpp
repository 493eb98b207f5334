// String values: texts of 0 to 256 bytes, assigned only through `let` and
// `join`, which enforce the limit. The translator's statements assign through
// let_or_stop and join_or_stop, which report an overflow with the number of
// the statement that made the assignment and stop the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/console.hpp" // decimal

namespace vpx {

inline constexpr int STRING_LIMIT = 256;
// join may stand 258 characters before it stops; the scanners read and write
// sixteen bytes at a time from any position below the limit, and short texts
// are copied sixteen bytes at a time.
inline constexpr int STRING_CAPACITY = STRING_LIMIT + 16;

struct StrVal {
    int len = 0;
    char buf[STRING_CAPACITY] = {};

    std::string_view view() const { return {buf, static_cast<std::size_t>(len)}; }
    char at(int pos1) const { return buf[pos1 - 1]; } // 1-based
    void clear() { len = 0; }
};

inline bool operator==(const StrVal& a, const StrVal& b) { return a.view() == b.view(); }
inline bool operator==(const StrVal& a, std::string_view b) { return a.view() == b; }

// A fixed text handed to let/join as an operand ("Pending", "REM", "-", ...).
StrVal literal(std::string_view text);

// destination := first + second. Returns 0 when done, 1 when the result would
// pass 256 characters: the destination then holds what was built, up to 258
// characters. Nothing is printed.
int join(StrVal& dest, const StrVal& first, const StrVal& second);
int let(StrVal& dest, const StrVal& src);

// The assignments of the translator's statements: a failure is reported with
// the statement's number (string overflow, or string order when the
// destination is the second operand) and ends the run.
// The common case (the result fits, no operand is the destination's second
// operand) is copied inline; everything else takes the full algorithm.
[[gnu::cold, gnu::noinline]] void join_or_stop_slow(int stmt, StrVal& dest, const StrVal& first, const StrVal& second);
[[gnu::cold, gnu::noinline]] void let_or_stop_slow(int stmt, StrVal& dest, const StrVal& src);
//
// Most texts are short: up to sixteen bytes are copied as two words, which
// the room past the limit allows (the bytes past the new length are never
// read).
inline void copy_text(char* dest, const char* src, int n) {
    if (n <= 16) {
        std::uint64_t a, b;
        __builtin_memcpy(&a, src, 8);
        __builtin_memcpy(&b, src + 8, 8);
        __builtin_memcpy(dest, &a, 8);
        __builtin_memcpy(dest + 8, &b, 8);
        return;
    }
    __builtin_memcpy(dest, src, static_cast<std::size_t>(n));
}
inline void join_or_stop(int stmt, StrVal& dest, const StrVal& first, const StrVal& second) {
    const int total = first.len + second.len;
    if (total <= STRING_LIMIT && &dest != &second) [[likely]] {
        if (&dest != &first) copy_text(dest.buf, first.buf, first.len);
        if (second.len == 1)
            dest.buf[first.len] = second.buf[0]; // one character: the most common append
        else
            copy_text(dest.buf + first.len, second.buf, second.len);
        dest.len = total;
        return;
    }
    join_or_stop_slow(stmt, dest, first, second);
}
inline void let_or_stop(int stmt, StrVal& dest, const StrVal& src) {
    if (&dest == &src) return;
    if (src.len <= STRING_LIMIT) [[likely]] {
        copy_text(dest.buf, src.buf, src.len);
        dest.len = src.len;
        return;
    }
    let_or_stop_slow(stmt, dest, src);
}

extern StrVal temp_S; // result buffer of mid$
StrVal& mid_S(StrVal& result, const StrVal& src, int start, int length);

// Signed 8-bit code of a byte.
inline int code_of(char c) { return static_cast<int>(static_cast<std::int8_t>(c)); }
inline int asc(const StrVal& v) { return v.len == 0 ? 0 : code_of(v.buf[0]); }
const StrVal& chr_S(int code);
inline int len(const StrVal& v) { return v.len; }
extern StrVal LNR__S;
StrVal& str_S(long long n);
std::string_view showquotes(const StrVal& v);

void reset_strings();

} // namespace vpx
