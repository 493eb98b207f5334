// An index over a table's name column: the first row whose text equals a
// word, found without comparing every row. Rows are added in order and never
// change, so the first row entered for a text is the one the scan would find.
#pragma once

#include <cstdint>
#include <string_view>

namespace vpx {

class NameIndex {
public:
    void clear();
    // Remember row for text unless an earlier row holds the same text.
    void add(std::string_view text, int row);
    // The first row holding text, or 0; hash is hash(text), so that a word
    // looked up in several tables is hashed once.
    int find(std::string_view text, std::uint32_t hash) const;
    int find(std::string_view text) const { return find(text, hash(text)); }
    static std::uint32_t hash(std::string_view text);

private:
    static constexpr int SLOTS = 512; // a power of two, over twice the largest table
    struct Slot {
        const char* data = nullptr;
        int len = 0;
        int row = 0;
    };
    Slot slot_[SLOTS];
};

} // namespace vpx
