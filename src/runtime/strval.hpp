// String values: texts of 0 to 256 bytes, assigned only through `let` and
// `join`, which enforce the limit and report an overflow with the number of
// the statement that made the assignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vpx {

inline constexpr int STRING_LIMIT = 256;
// join may stand 258 characters before it stops; leave a little headroom.
inline constexpr int STRING_CAPACITY = 260;

struct StrVal {
    int len = 0;
    char buf[STRING_CAPACITY] = {};

    std::string_view view() const { return {buf, static_cast<std::size_t>(len)}; }
    char at(int pos1) const { return buf[pos1 - 1]; } // 1-based
    void clear() { len = 0; }
};

bool operator==(const StrVal& a, const StrVal& b);
bool operator==(const StrVal& a, std::string_view b);

// A fixed text handed to let/join as an operand ("Pending", "REM", "-", ...).
StrVal literal(std::string_view text);

// destination := first + second. Returns 0 when done, 1 when the result would
// pass 256 characters (the report has been printed). The caller stops the run.
int join(int stmt, StrVal& dest, const StrVal& first, const StrVal& second);
int let(int stmt, StrVal& dest, const StrVal& src);

// The assignments of the translator's statements: a failure ends the run.
void let_or_stop(int stmt, StrVal& dest, const StrVal& src);
void join_or_stop(int stmt, StrVal& dest, const StrVal& first, const StrVal& second);

extern StrVal temp_S; // result buffer of mid$
StrVal& mid_S(StrVal& result, const StrVal& src, int start, int length);
int asc(const StrVal& v);
const StrVal& chr_S(int code);
int len(const StrVal& v);
extern StrVal LNR__S;
StrVal& str_S(int n);
std::string_view showquotes(const StrVal& v);
int error(std::string_view message);

// Signed 8-bit code of a byte.
inline int code_of(char c) { return static_cast<int>(static_cast<std::int8_t>(c)); }

void reset_strings();

} // namespace vpx
