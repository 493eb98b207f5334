// One index over the name columns of the keyword, label and variable tables:
// for a word, the first row of each table whose text equals it, found by one
// probe. Rows are added in order and never change, so the first row entered
// for a text is the one a row-by-row scan would find.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/strval.hpp"

namespace vpx {

enum class Table : unsigned char { KEYWORDS, LABELS, VARIABLES };

class NameIndex {
public:
    struct Rows {
        int row[3]; // by Table; 0: not in that table
    };

    void clear();
    // A text's key: its length, its first eight bytes and a hash of them
    // and of its last eight.
    struct Key {
        std::uint64_t head;
        std::uint32_t hash;
        int len;
        const char* data;
    };
    static Key key(const StrVal& text);

    // Remember row of the table for the cell's text unless an earlier row of
    // the same table holds it. The cell must stay where it is (a table cell).
    void add(Table table, const StrVal& cell, int row);
    // The rows holding the text, or nullptr when no table holds it.
    const Rows* find(const Key& key) const;

private:
    static constexpr int SLOTS = 1024; // a power of two, over twice the texts of all three tables
    struct Slot {
        Key key{0, 0, -1, nullptr};
        Rows rows{};
    };
    static bool same(const Key& a, const Key& b);
    Slot slot_[SLOTS];
};

} // namespace vpx
