// The lookups of the line translator: the first row equal to a word in the
// keyword, label and variable tables, found through the one index over all
// three (the statement machine's scans row by row are in lookup.hpp).
#pragma once

#include <cstdint>

#include "tables/name_index.hpp"
#include "tables/tables.hpp"

namespace vpx {

extern NameIndex name_index;

// Whether a row the index gave (0: none) is among the rows a scan of a
// table looks at, from the first (start is 1) to count.
inline bool among(std::uint32_t row, int count) { return row != 0 && row <= static_cast<std::uint32_t>(count); }

// A word found in the index once, for all the tables it is looked up in.
struct IndexedWord {
    int slot;
    [[gnu::always_inline]] explicit IndexedWord(const StrVal& word) : slot(name_index.find(NameIndex::key(word))) {}
    NameIndex::Rows rows() const { return slot >= 0 ? name_index.rows(slot) : NameIndex::Rows{}; }
    int row_in(Table table, int count) const {
        const int row = slot >= 0 ? static_cast<int>(name_index.row(slot, table)) : 0;
        return among(static_cast<std::uint32_t>(row), count) ? row : 0;
    }
    int keyword_row() const { return row_in(Table::KEYWORDS, tables.KEYWORD_TABLE_COUNT); }
    int label_row() const { return row_in(Table::LABELS, tables.LINE_LABEL_COUNT); }
    int variable_row() const { return row_in(Table::VARIABLES, tables.VARIABLE_NAMES_COUNT); }
};

} // namespace vpx
