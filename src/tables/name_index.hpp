// One index over the name columns of the keyword, label and variable tables:
// for a word, the first row of each table whose text equals it, found by one
// probe. Rows are added in order and never change, so the first row entered
// for a text is the one a row-by-row scan would find.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/strval.hpp"

namespace vpx {

enum class Table : unsigned char { KEYWORDS, LABELS, VARIABLES };

class NameIndex {
public:
    // The rows holding a text, by Table; 0: not in that table. Every table
    // has fewer than 256 rows.
    struct Rows {
        std::uint8_t row[3];
    };

    // A text's key: its first eight bytes, its last eight (none for a text
    // of eight or fewer), its length and a hash of them.
    struct Key {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint32_t hash; // the first slot to look in is its top bits
        int len;
        const char* data;
    };
    static Key key(const StrVal& text) {
        // A string value's buffer always holds more than eight bytes, so the
        // first and last eight are read whole and the bytes past the text masked.
        // Without branches on the length, which words vary from one to the next.
        const int n = text.len;
        std::uint64_t head, tail;
        std::memcpy(&head, text.buf, 8);
        std::memcpy(&tail, text.buf + (n > 8 ? n - 8 : 0), 8);
        head &= n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        tail = n > 8 ? tail : 0;
        // One round of multiplying: the top bits of a product depend on all
        // the bits of what was multiplied.
        const std::uint64_t h =
            (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<std::uint64_t>(n) << 58);
        return Key{head, tail, static_cast<std::uint32_t>(h >> 32), n, text.buf};
    }

    void clear();
    // Remember row of the table for the cell's text unless an earlier row of
    // the same table holds it. The cell must stay where it is (a table cell).
    void add(Table table, const StrVal& cell, int row);
    // Forget row of the table for the cell's text, when it is the row remembered.
    void remove(Table table, const StrVal& cell, int row);
    // The rows holding the text, or nullptr when no table holds it.
    const Rows* find(const Key& k) const {
        const std::uint32_t tag = k.hash | 1;
        for (std::uint32_t i = first_slot(k);; ++i) {
            const std::uint32_t at = i & (SLOTS - 1);
            const Slot& s = slot_[at];
            if (holds(s, k, tag)) [[likely]] {
                if (k.len <= 16 || same_middle(at, k)) return &s.rows;
            } else if (s.tag == 0) {
                return nullptr;
            }
        }
    }

private:
    static constexpr int SLOT_BITS = 10;
    static constexpr int SLOTS = 1 << SLOT_BITS; // over twice the texts of all three tables
    // 24 bytes a slot, so that the whole index stays in the first-level
    // cache; a text of up to sixteen bytes is its first and last eight, and
    // only a longer one has its middle looked at, where it stands.
    struct Slot {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::uint32_t tag = 0; // the hash with its lowest bit set; 0 in a free slot
        Rows rows{};
        std::uint8_t len8 = 0; // the length modulo 256: texts are 0 to 256 long
    };
    static_assert(sizeof(Slot) == 24);
    static std::uint8_t len8_of(int len) { return static_cast<std::uint8_t>(len & 0xFF); }
    static std::uint32_t first_slot(const Key& k) { return k.hash >> (32 - SLOT_BITS); }
    // Whether a slot holds the key's text, as far as its first and last
    // eight bytes tell: one test of them all.
    static bool holds(const Slot& s, const Key& k, std::uint32_t tag) {
        return ((s.head ^ k.head) | (s.tail ^ k.tail) | (s.tag ^ tag) | static_cast<std::uint8_t>(s.len8 ^ len8_of(k.len))) == 0;
    }
    bool same_middle(std::uint32_t at, const Key& k) const {
        return std::memcmp(data_[at] + 8, k.data + 8, static_cast<std::size_t>(k.len - 16)) == 0;
    }
    Slot slot_[SLOTS];
    const char* data_[SLOTS] = {}; // where each slot's text stands
};

} // namespace vpx
