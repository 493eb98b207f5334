// One index over the name columns of the keyword, label and variable tables:
// for a word, the first row of each table whose text equals it, found by one
// probe. Rows are added in order and never change, so the first row entered
// for a text is the one a row-by-row scan would find. The index starts small
// and doubles whenever it is half full, so that a source with a label on
// every line keeps its lookups as short as one with a few.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "core/strval.hpp"
#include "tables/table_memory.hpp"

namespace vpx {

enum class Table : unsigned char { KEYWORDS, LABELS, VARIABLES };

class NameIndex {
public:
    // A text's key: its first eight bytes, its last eight (none for a text
    // of eight or fewer), its length and a hash of them.
    struct Key {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint32_t hash; // the first slot to look in is its top bits
        int len;
        const char* data;
    };
    static std::uint64_t hash_of(std::uint64_t head, std::uint64_t tail, int n) {
        // One round of multiplying: the top bits of a product depend on all
        // the bits of what was multiplied.
        return (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<std::uint64_t>(n) << 58);
    }
    [[gnu::always_inline]] static Key key(Text text) {
        // Every text is followed by sixteen readable bytes, so the first and
        // last eight are read whole and the bytes past the text masked.
        // Without branches on the length, which words vary from one to the next.
        const int n = text.len;
        std::uint64_t head, tail;
        std::memcpy(&head, text.buf, 8);
        std::memcpy(&tail, text.buf + std::max(n - 8, 0), 8);
        head &= HEAD_MASK[std::min(n, 8)];
        tail = n > 8 ? tail : 0;
        std::uint64_t h = hash_of(head, tail, n);
        // A longer text mixes its middle in too: texts that differ there
        // only (long names with a number inside) must not share a slot.
        if (n > 16) [[unlikely]] h ^= middle_mix(text.buf, n);
        return Key{head, tail, static_cast<std::uint32_t>(h >> 32), n, text.buf};
    }
    // The bytes of the first eight that a text of 0 to 8 bytes has.
    static constexpr std::uint64_t HEAD_MASK[9] = {
        0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~std::uint64_t{0}};
    // The bytes of a text from its ninth to its last eight, eight at a time
    // (the last group may reach into the last eight). Out of line: most
    // words are short.
    [[gnu::noinline]] static std::uint64_t middle_mix(const char* p, int n);

    NameIndex() = default;
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    void clear();
    // Remember row of the table for the cell's text unless an earlier row of
    // the same table holds it. The cell's text must stay where it is (a table cell).
    void add(Table table, Text cell, int row);
    // A label's row for a text that no table holds, placed in the free slot
    // where a find of its key ended (`free_slot`, from find_or_free); add's
    // work without a second probe, when the index has not grown since.
    void add_label_at(int free_slot, int slots_then, Text cell, int row) {
        if (free_slot < 0 || slots_then != slots() || 2 * (used_ + 1) > slots()) {
            add(Table::LABELS, cell, row);
            return;
        }
        take_slot(static_cast<std::uint32_t>(free_slot), key(cell));
        slot_[free_slot].label = static_cast<std::uint32_t>(row);
    }
    // Room for `more` texts beyond those held without growing again: a
    // table that will take many rows grows once to its size.
    void expect(int more);
    // Forget row of the table for the cell's text, when it is the row remembered.
    void remove(Table table, Text cell, int row);
    // The slot holding the text, or -1 when no table holds it.
    [[gnu::always_inline]] int find(const Key& k) const {
        int free_slot; // not used: the inlined probe leaves it out
        return find_or_free(k, free_slot);
    }
    // find, and where it ends when no table holds the text: the slot, or
    // -1 and `free_slot` the free slot that ended the probe.
    [[gnu::always_inline]] int find_or_free(const Key& k, int& free_slot) const {
        const std::uint32_t tag = k.hash | 1;
        for (std::uint32_t i = first_slot(k);; ++i) {
            const std::uint32_t at = i & mask_;
            const Slot& s = slot_[at];
            if (holds(s, k, tag)) [[likely]] {
                if (k.len <= 16 || same_middle(at, k)) return static_cast<int>(at);
            } else if (s.tag == 0) {
                free_slot = slot_ == no_slot_ ? -1 : static_cast<int>(at);
                return -1;
            }
        }
    }
    // The slot a find of the key looks at first, fetched into the cache
    // ahead of the find.
    void prefetch(const Key& k) const { __builtin_prefetch(&slot_[first_slot(k) & mask_]); }
    // The rows of all three tables that a slot found holds, read at once.
    struct Rows {
        std::uint32_t keyword = 0, label = 0, variable = 0;
    };
    Rows rows(int at) const {
        const Slot& s = slot_[at];
        return {s.keyword, s.label, s.variable};
    }
    // The row of one table that a slot found holds; 0: not in that table.
    int row(int at, Table table) const {
        const Rows r = rows(at);
        return static_cast<int>(table == Table::KEYWORDS ? r.keyword : table == Table::LABELS ? r.label : r.variable);
    }
    int slots() const { return static_cast<int>(mask_ + 1); }

private:
    // 32 bytes a slot, its rows with it, so that a lookup in a large index
    // reads one line of the cache and the index of a label on every line of
    // a long source stays small; a text of up to sixteen bytes is its first
    // and last eight, and only a longer one has its middle looked at, where
    // it stands.
    struct Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::uint32_t tag = 0; // the hash with its lowest bit set; 0 in a free slot
        std::uint16_t len = 0; // texts are 0 to 4096 long
        std::uint8_t keyword = 0; // the keyword table has fewer than 256 rows
        std::uint8_t unused = 0;
        std::uint32_t label = 0;
        std::uint32_t variable = 0;
    };
    static_assert(sizeof(Slot) == 32);
    static constexpr int FIRST_BITS = 10;
    std::uint32_t first_slot(const Key& k) const {
        return static_cast<std::uint32_t>((std::uint64_t{k.hash} << bits_) >> 32);
    }
    // Whether a slot holds the key's text, as far as its first and last
    // eight bytes tell: one test of them all.
    static bool holds(const Slot& s, const Key& k, std::uint32_t tag) {
        return ((s.head ^ k.head) | (s.tail ^ k.tail) | (s.tag ^ tag) |
                static_cast<std::uint16_t>(s.len ^ static_cast<std::uint16_t>(k.len))) == 0;
    }
    bool same_middle(std::uint32_t at, const Key& k) const {
        return std::memcmp(data_[at] + 8, k.data + 8, static_cast<std::size_t>(k.len - 16)) == 0;
    }
    // A free slot takes the key's text (its rows none yet).
    void take_slot(std::uint32_t at, const Key& k) {
        Slot& s = slot_[at];
        s.head = k.head;
        s.tail = k.tail;
        s.tag = k.hash | 1;
        s.len = static_cast<std::uint16_t>(k.len);
        data_[at] = k.data;
        ++used_;
    }
    void grow(int bits);
    int place(const Key& k); // the slot of the key's text, taken when it is new

    static Slot no_slot_[1]; // the index before its first text: one free slot
    Slot* slot_ = no_slot_;
    std::uint32_t mask_ = 0;
    int bits_ = 0;
    int used_ = 0;
    // The slots' room, zero when taken (platform's table memory: large
    // pages for a large index, whose reads fall anywhere in it).
    struct Room {
        Slot* at = nullptr;
        std::size_t bytes = 0;
        Room() = default;
        Room(const Room&) = delete;
        Room& operator=(const Room&) = delete;
        ~Room() { give_back(); }
        void give_back();
        void swap(Room& other) {
            std::swap(at, other.at);
            std::swap(bytes, other.bytes);
        }
    };
    Room slots_;
    TableVector<const char*> data_; // where each slot's text stands
};

} // namespace vpx
