// The translator's numbered statements: one table, used by the trace.
#pragma once

#include <string_view>

namespace vpx {

enum class StatementKind : unsigned char { UNUSED, LABELLED, EMPTY, PLAIN };

struct Statement {
    short number;
    StatementKind kind;
    const char* label; // labelled statements only, else ""
    const char* text;  // labelled and plain statements, else ""
};

inline constexpr int FIRST_STATEMENT = 85;
inline constexpr int LAST_STATEMENT = 671;

// All statements in use, in ascending order of their numbers.
extern const Statement STATEMENTS[];
extern const int STATEMENT_COUNT;

// The statement with this number; kind UNUSED for a number not in use.
const Statement& statement(int number);

} // namespace vpx
