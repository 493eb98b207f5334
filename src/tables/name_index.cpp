#include "tables/name_index.hpp"

#include <new>

#include "platform/platform.hpp"

namespace vpx {

NameIndex::Slot NameIndex::no_slot_[1];

void NameIndex::Room::give_back() {
    sys::give_back_table_memory(at, bytes);
    at = nullptr;
    bytes = 0;
}

std::uint64_t NameIndex::middle_mix(const char* p, int n) {
    std::uint64_t h = 0;
    int i = 8;
    std::uint64_t w;
    for (; i + 8 <= n - 8; i += 8) {
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    if (i < n - 8) {
        std::memcpy(&w, p + n - 16, 8);
        h = (h ^ w) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
    }
    return h;
}

void NameIndex::clear() {
    slots_.give_back();
    data_ = {};
    slot_ = no_slot_;
    mask_ = 0;
    bits_ = 0;
    used_ = 0;
}

int NameIndex::place(const Key& k) {
    const std::uint32_t tag = k.hash | 1;
    for (std::uint32_t i = first_slot(k);; ++i) {
        const std::uint32_t at = i & mask_;
        Slot& s = slot_[at];
        if (s.tag == 0) {
            take_slot(at, k);
            return static_cast<int>(at);
        }
        if (holds(s, k, tag) && (k.len <= 16 || same_middle(at, k))) return static_cast<int>(at);
    }
}

// 2 to the `bits` slots, every text placed anew with its rows.
void NameIndex::grow(int bits) {
    const int old_slots = slot_ == no_slot_ ? 0 : slots();
    Room old_room;
    old_room.swap(slots_);
    const Slot* const old_slot = old_room.at;
    TableVector<const char*> old_data = std::move(data_);
    bits_ = bits;
    const std::size_t n = std::size_t{1} << bits_;
    void* const taken = sys::take_table_memory(n * sizeof(Slot));
    if (taken == nullptr) throw std::bad_alloc();
    slots_.at = static_cast<Slot*>(taken); // zero: free slots
    slots_.bytes = n * sizeof(Slot);
    data_ = TableVector<const char*>(n);
    slot_ = slots_.at;
    mask_ = static_cast<std::uint32_t>(n - 1);
    used_ = 0;
    for (int at = 0; at < old_slots; ++at) {
        const Slot& s = old_slot[static_cast<std::size_t>(at)];
        if (s.tag == 0) continue;
        const Key k = key(Text{old_data[static_cast<std::size_t>(at)], s.len});
        const int to = place(k);
        slot_[to].keyword = s.keyword;
        slot_[to].label = s.label;
        slot_[to].variable = s.variable;
    }
}

void NameIndex::add(Table table, Text cell, int row) {
    if (2 * (used_ + 1) > slots()) grow(slot_ == no_slot_ ? FIRST_BITS : bits_ + 1);
    const int at = place(key(cell));
    if (table == Table::KEYWORDS) {
        std::uint8_t& r = slot_[at].keyword;
        if (r == 0) r = static_cast<std::uint8_t>(row); // an earlier row stays the one found
        return;
    }
    Slot& s = slot_[at];
    std::uint32_t& to = table == Table::LABELS ? s.label : s.variable;
    if (to == 0) to = static_cast<std::uint32_t>(row);
}

void NameIndex::expect(int more) {
    const long long wanted = 2 * (static_cast<long long>(used_) + more);
    if (wanted <= slots() || wanted > (1ll << 30)) return;
    int bits = slot_ == no_slot_ ? FIRST_BITS : bits_;
    while ((1ll << bits) < wanted) ++bits;
    grow(bits);
}

void NameIndex::remove(Table table, Text cell, int row) {
    const int at = find(key(cell));
    if (at < 0) return;
    // The slot stays, so that the texts after it in the probe are found.
    Slot& s = slot_[at];
    if (table == Table::KEYWORDS) {
        if (s.keyword == row) s.keyword = 0;
        return;
    }
    std::uint32_t& from = table == Table::LABELS ? s.label : s.variable;
    if (from == static_cast<std::uint32_t>(row)) from = 0;
}

} // namespace vpx
