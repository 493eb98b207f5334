// String values: texts of 0 to 4096 bytes, assigned only through `let` and
// `join`, which enforce the limit. The translator's statements assign through
// let_or_stop and join_or_stop, which stop the run when a value would pass the
// limit: the translation of the line would be too long.
//
// A StrVal is one of the translator's own variables, with room for the
// longest line; an operand is any text (a Text: a value, a table cell, a
// fixed text), which must be followed by sixteen readable bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/console.hpp" // decimal

namespace vpx {

inline constexpr int STRING_LIMIT = 4096;
// join may stand 4098 characters before it stops; the scanners read and write
// sixteen bytes at a time from any position below the limit, and short texts
// are copied sixteen bytes at a time.
inline constexpr int STRING_CAPACITY = STRING_LIMIT + 16;

// An operand: the characters of a value, a table cell or a fixed text.
struct Text {
    const char* buf;
    int len;
    std::string_view view() const { return {buf, static_cast<std::size_t>(len)}; }
};

struct StrVal {
    int len = 0;
    char buf[STRING_CAPACITY] = {};

    std::string_view view() const { return {buf, static_cast<std::size_t>(len)}; }
    char at(int pos1) const { return buf[pos1 - 1]; } // 1-based
    void clear() { len = 0; }
    operator Text() const { return {buf, len}; }
};

inline bool operator==(const StrVal& a, const StrVal& b) { return a.view() == b.view(); }
inline bool operator==(const StrVal& a, std::string_view b) { return a.view() == b; }
inline bool operator==(Text a, Text b) { return a.view() == b.view(); }
inline bool operator==(Text a, std::string_view b) { return a.view() == b; }

// A fixed text of up to sixteen characters ("Pending", "REM", "-", a
// keyword), with the room that an operand needs after it.
struct FixedText {
    int len = 0;
    char buf[32] = {};
    std::string_view view() const { return {buf, static_cast<std::size_t>(len)}; }
    operator Text() const { return {buf, len}; }
};
inline bool operator==(const StrVal& a, const FixedText& b) { return a.view() == b.view(); }
FixedText literal(std::string_view text);

// destination := first + second. Returns 0 when done, 1 when the result would
// pass 4096 characters: the destination then holds what was built, up to 4098
// characters. Nothing is printed.
int join(StrVal& dest, Text first, Text second);
int let(StrVal& dest, Text src);

// The assignments of the translator's statements: a result that would pass
// the limit ends the run with "Line too long to translate" (the statement's
// number is kept for the callers, which name their statement).
// The common case (the result fits, no operand is the destination's second
// operand) is copied inline; everything else takes the full algorithm.
[[gnu::cold, gnu::noinline]] void join_or_stop_slow(int stmt, StrVal& dest, Text first, Text second);
[[gnu::cold, gnu::noinline]] void let_or_stop_slow(int stmt, StrVal& dest, Text src);
// The stop itself, for the fast path's own appends.
[[noreturn, gnu::cold, gnu::noinline]] void translation_too_long();
//
// Most texts are short: up to sixteen bytes are copied as two words, which
// the room past every text allows (the bytes past the new length are never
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
inline void join_or_stop(int stmt, StrVal& dest, Text first, Text second) {
    const int total = first.len + second.len;
    if (total <= STRING_LIMIT && dest.buf != second.buf) [[likely]] {
        if (dest.buf != first.buf) copy_text(dest.buf, first.buf, first.len);
        if (second.len == 1)
            dest.buf[first.len] = second.buf[0]; // one character: the most common append
        else
            copy_text(dest.buf + first.len, second.buf, second.len);
        dest.len = total;
        return;
    }
    join_or_stop_slow(stmt, dest, first, second);
}
inline void let_or_stop(int stmt, StrVal& dest, Text src) {
    if (dest.buf == src.buf) return;
    if (src.len <= STRING_LIMIT) [[likely]] {
        copy_text(dest.buf, src.buf, src.len);
        dest.len = src.len;
        return;
    }
    let_or_stop_slow(stmt, dest, src);
}

extern StrVal temp_S; // result buffer of mid$
StrVal& mid_S(StrVal& result, Text src, int start, int length);

// Signed 8-bit code of a byte.
inline int code_of(char c) { return static_cast<int>(static_cast<std::int8_t>(c)); }
inline int asc(Text v) { return v.len == 0 ? 0 : code_of(v.buf[0]); }
// CHR$: one character (none for code 0), followed by room to read.
Text chr_S(int code);
inline int len(Text v) { return v.len; }
extern StrVal LNR__S;
StrVal& str_S(long long n);
std::string_view showquotes(Text v);

void reset_strings();

} // namespace vpx
