// The lookups of the keyword, label and variable tables. With "tron" on every
// comparison is a traced statement, so the scan runs row by row; with it off
// an index finds the same first equal row and leaves the routine frame stack
// exactly as the scan would.
#pragma once

#include <string_view>

#include "runtime/frames.hpp"
#include "runtime/trace.hpp"
#include "tables/name_index.hpp"

namespace vpx {

extern NameIndex name_index;

inline bool indexed_lookups() { return !tron && !literal_paths; }

// A counting loop over rows start..count that stops at the first row equal to
// text, done through the index: pushes the loop frame with resume point
// `resume`, leaves it on the stack at a hit (the scan leaves by a jump) and
// ends the loop otherwise, with the counter where the scan leaves it.
// Returns the row found, or 0.
int indexed_loop(int found_row, int resume, int after_loop, int& counter, int start, int count);

// The same loop row by row, each comparison (compare_stmt) and each NEXT
// (next_stmt) announced to the trace; row_text(row) is the text of a row.
template <class RowText>
int scanned_loop(std::string_view text, int resume, int after_loop, int& counter, int start, int count,
                 int compare_stmt, int next_stmt, RowText row_text) {
    push_loop(resume);
    counter = start;
    for (;;) {
        ST(compare_stmt);
        if (row_text(counter) == text) return counter; // left by a jump: the frame stays
        ST(next_stmt);
        do_next(after_loop);
        if (++counter > count) {
            loop_end();
            return 0;
        }
    }
}

// The word of a lookup, found in the index once for all the tables it is
// looked up in (when the index is used).
struct LookupWord {
    std::string_view text;
    const NameIndex::Rows* rows = nullptr;
    explicit LookupWord(const StrVal& word) : text(word.view()) {
        if (indexed_lookups()) rows = name_index.find(NameIndex::key(word));
    }
    int row_in(Table table) const { return rows ? rows->row[static_cast<int>(table)] : 0; }
};

// A lookup loop by whichever path gives the same result at the least cost.
template <class RowText>
int lookup_loop(Table table, const LookupWord& word, int resume, int after_loop, int& counter, int start, int count,
                int compare_stmt, int next_stmt, RowText row_text) {
    const std::string_view text = word.text;
    if (indexed_lookups()) return indexed_loop(word.row_in(table), resume, after_loop, counter, start, count);
    return scanned_loop(text, resume, after_loop, counter, start, count, compare_stmt, next_stmt, row_text);
}

} // namespace vpx
