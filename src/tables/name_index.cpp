#include "tables/name_index.hpp"

namespace vpx {

void NameIndex::clear() {
    for (auto& s : slot_) s = Slot{};
    for (auto& d : data_) d = nullptr;
}

void NameIndex::add(Table table, const StrVal& cell, int row) {
    const Key k = key(cell);
    const std::uint32_t tag = k.hash | 1;
    for (std::uint32_t i = first_slot(k);; ++i) {
        const std::uint32_t at = i & (SLOTS - 1);
        Slot& s = slot_[at];
        if (s.tag == 0) {
            s.head = k.head;
            s.tail = k.tail;
            s.tag = tag;
            s.len8 = len8_of(k.len);
            data_[at] = k.data;
        } else if (!holds(s, k, tag) || (k.len > 16 && !same_middle(at, k))) {
            continue;
        }
        std::uint8_t& at_row = s.rows.row[static_cast<int>(table)];
        if (at_row == 0) at_row = static_cast<std::uint8_t>(row); // an earlier row stays the one found
        return;
    }
}

void NameIndex::remove(Table table, const StrVal& cell, int row) {
    const Key k = key(cell);
    const std::uint32_t tag = k.hash | 1;
    for (std::uint32_t i = first_slot(k);; ++i) {
        const std::uint32_t at = i & (SLOTS - 1);
        Slot& s = slot_[at];
        if (s.tag == 0) return;
        if (!holds(s, k, tag) || (k.len > 16 && !same_middle(at, k))) continue;
        // The slot stays, so that the texts after it in the probe are found.
        std::uint8_t& at_row = s.rows.row[static_cast<int>(table)];
        if (at_row == row) at_row = 0;
        return;
    }
}

} // namespace vpx
