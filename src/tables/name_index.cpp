#include "tables/name_index.hpp"

#include <cstring>

namespace vpx {

std::uint32_t NameIndex::hash(std::string_view text) {
    // The length and the first and last eight bytes (most words are short),
    // mixed by multiplication.
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = text.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < n && i < 8; ++i) head |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    if (n > 8) std::memcpy(&tail, bytes + n - 8, 8);
    std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h >> 32);
}

void NameIndex::clear() {
    for (auto& s : slot_) s = Slot{};
}

void NameIndex::add(Table table, std::string_view text, int row) {
    for (std::uint32_t i = hash(text);; ++i) {
        Slot& s = slot_[i & (SLOTS - 1)];
        if (s.data == nullptr) {
            s.data = text.data();
            s.len = static_cast<int>(text.size());
        } else if (static_cast<std::size_t>(s.len) != text.size() || std::memcmp(s.data, text.data(), text.size()) != 0) {
            continue;
        }
        int& at = s.rows.row[static_cast<int>(table)];
        if (at == 0) at = row; // an earlier row stays the one found
        return;
    }
}

const NameIndex::Rows* NameIndex::find(std::string_view text, std::uint32_t h) const {
    for (std::uint32_t i = h;; ++i) {
        const Slot& s = slot_[i & (SLOTS - 1)];
        if (s.data == nullptr) return nullptr;
        if (static_cast<std::size_t>(s.len) == text.size() && std::memcmp(s.data, text.data(), text.size()) == 0)
            return &s.rows;
    }
}

} // namespace vpx
