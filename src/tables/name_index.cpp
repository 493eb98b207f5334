#include "tables/name_index.hpp"

#include <cstring>

namespace vpx {

std::uint32_t NameIndex::hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

void NameIndex::clear() {
    for (auto& s : slot_) s = Slot{};
}

void NameIndex::add(std::string_view text, int row) {
    for (std::uint32_t i = hash(text);; ++i) {
        Slot& s = slot_[i & (SLOTS - 1)];
        if (s.row == 0) {
            s = Slot{text.data(), static_cast<int>(text.size()), row};
            return;
        }
        if (static_cast<std::size_t>(s.len) == text.size() && std::memcmp(s.data, text.data(), text.size()) == 0)
            return; // the earlier row stays the one found
    }
}

int NameIndex::find(std::string_view text) const {
    for (std::uint32_t i = hash(text);; ++i) {
        const Slot& s = slot_[i & (SLOTS - 1)];
        if (s.row == 0) return 0;
        if (static_cast<std::size_t>(s.len) == text.size() && std::memcmp(s.data, text.data(), text.size()) == 0)
            return s.row;
    }
}

} // namespace vpx
