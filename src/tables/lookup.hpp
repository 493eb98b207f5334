// The lookups of the keyword, label and variable tables. The literal path
// scans a table row by row, each comparison a statement of the trace, in a
// counting loop on the routine frame stack; the fast path finds the same
// first equal row through one index over all three tables.
#pragma once

#include <string_view>

#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "tables/indexed.hpp"
#include "tables/name_index.hpp"
#include "tables/tables.hpp"

namespace vpx {

// The scan: a counting loop over rows start..count that stops at the first
// row equal to text (left by a jump: its frame stays on the stack), each
// comparison (compare_stmt) and each NEXT (next_stmt) announced to the trace;
// row_text(row) is the text of a row. Returns the row found, or 0.
template <class RowText>
int scanned_loop(std::string_view text, int resume, int& counter, int start, int count, int compare_stmt,
                 int next_stmt, RowText row_text) {
    push_loop(resume);
    counter = start;
    for (;;) {
        ST(compare_stmt);
        if (row_text(counter) == text) return counter;
        ST(next_stmt);
        do_next();
        if (++counter > count) {
            loop_end();
            return 0;
        }
    }
}

// The index's answer, with the counter where the scan leaves it: the row
// found among start..count, or 0 and the counter past the last row (the
// loop's body runs once even when count is below start).
inline int indexed_find(int found_row, int& counter, int start, int count) {
    if (among(static_cast<std::uint32_t>(found_row), count)) {
        counter = found_row;
        return found_row;
    }
    counter = (count > start ? count : start) + 1;
    return 0;
}

// The word of a lookup, found in the index once for all the tables it is
// looked up in (on the fast path).
struct LookupWord {
    std::string_view text;
    int slot = -1;
    [[gnu::always_inline]] explicit LookupWord(const StrVal& word) : text(word.view()) {
        if (!trace.literal_path) slot = name_index.find(NameIndex::key(word));
    }
    int row_in(Table table) const { return slot >= 0 ? name_index.row(slot, table) : 0; }
    NameIndex::Rows rows() const { return slot >= 0 ? name_index.rows(slot) : NameIndex::Rows{}; }
};

// A lookup by the path of the run.
template <class RowText>
int lookup_loop(Table table, const LookupWord& word, int resume, int& counter, int start, int count,
                int compare_stmt, int next_stmt, RowText row_text) {
    if (!trace.literal_path) return indexed_find(word.row_in(table), counter, start, count);
    return scanned_loop(word.text, resume, counter, start, count, compare_stmt, next_stmt, row_text);
}

// A lookup that the trace does not show row by row, for the rules that
// announce one statement for a whole lookup: the first row equal to the word
// among start..count, or 0. No frame is pushed and no counter moves.
template <class RowText>
int quiet_find(Table table, const LookupWord& word, int start, int count, RowText row_text) {
    if (!trace.literal_path) {
        const int row = word.row_in(table);
        return row != 0 && row <= count ? row : 0;
    }
    for (int row = start; row <= count; ++row)
        if (row_text(row) == word.text) return row;
    return 0;
}
inline int keyword_row(const LookupWord& word) {
    return quiet_find(Table::KEYWORDS, word, tables.KEYWORD_TABLE_START, tables.KEYWORD_TABLE_COUNT,
                      [](int row) { return tables.KEYWORD_TABLE_S[row].view(); });
}
inline int label_row(const LookupWord& word) {
    return quiet_find(Table::LABELS, word, tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT,
                      [](int row) { return tables.LINE_LABELS_S.text(row, tables.LINE_LABELS_NAME); });
}
inline int variable_row(const LookupWord& word) {
    return quiet_find(Table::VARIABLES, word, tables.VARIABLE_NAMES_START, tables.VARIABLE_NAMES_COUNT,
                      [](int row) { return tables.VARIABLE_NAMES_S.text(row, tables.VARIABLE_NAMES_NAME); });
}

} // namespace vpx
