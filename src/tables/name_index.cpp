#include "tables/name_index.hpp"

#include <cstring>

namespace vpx {

NameIndex::Key NameIndex::key(const StrVal& text) {
    // A string value's buffer always holds more than eight bytes, so the
    // first and last eight are read whole and the bytes past the text masked.
    const int n = text.len;
    std::uint64_t head, tail = 0;
    std::memcpy(&head, text.buf, 8);
    if (n < 8) head &= (std::uint64_t{1} << (8 * n)) - 1;
    if (n > 8) std::memcpy(&tail, text.buf + n - 8, 8);
    std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ static_cast<std::uint64_t>(n);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return Key{head, static_cast<std::uint32_t>(h >> 32), n, text.buf};
}

bool NameIndex::same(const Key& a, const Key& b) {
    if (a.hash != b.hash || a.len != b.len || a.head != b.head) return false;
    return a.len <= 8 || std::memcmp(a.data + 8, b.data + 8, static_cast<std::size_t>(a.len - 8)) == 0;
}

void NameIndex::clear() {
    for (auto& s : slot_) s = Slot{};
}

void NameIndex::add(Table table, const StrVal& cell, int row) {
    const Key k = key(cell);
    for (std::uint32_t i = k.hash;; ++i) {
        Slot& s = slot_[i & (SLOTS - 1)];
        if (s.key.data == nullptr) s.key = k;
        else if (!same(s.key, k)) continue;
        int& at = s.rows.row[static_cast<int>(table)];
        if (at == 0) at = row; // an earlier row stays the one found
        return;
    }
}

const NameIndex::Rows* NameIndex::find(const Key& k) const {
    for (std::uint32_t i = k.hash;; ++i) {
        const Slot& s = slot_[i & (SLOTS - 1)];
        if (s.key.data == nullptr) return nullptr;
        if (same(s.key, k)) return &s.rows;
    }
}

} // namespace vpx
