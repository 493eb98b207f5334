// One index over the name columns of the keyword, label and variable tables:
// for a word, the first row of each table whose text equals it, found by one
// probe. Rows are added in order and never change, so the first row entered
// for a text is the one a row-by-row scan would find.
#pragma once

#include <cstdint>
#include <string_view>

namespace vpx {

enum class Table : unsigned char { KEYWORDS, LABELS, VARIABLES };

class NameIndex {
public:
    struct Rows {
        int row[3]; // by Table; 0: not in that table
    };

    void clear();
    // Remember row of the table for text unless an earlier row of the same
    // table holds it. The text must stay where it is (a table cell).
    void add(Table table, std::string_view text, int row);
    // The rows holding text, or nullptr when no table holds it.
    const Rows* find(std::string_view text, std::uint32_t hash) const;
    static std::uint32_t hash(std::string_view text);

private:
    static constexpr int SLOTS = 1024; // a power of two, over twice the texts of all three tables
    struct Slot {
        const char* data = nullptr;
        int len = 0;
        Rows rows{};
    };
    Slot slot_[SLOTS];
};

} // namespace vpx
