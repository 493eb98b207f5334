// The index of the fast path's lookups: it grows from a thousand slots to as
// many as a label on every line of a long source needs, and after every
// doubling finds each text in the tables that hold it, at the first row
// entered for it, whether it was added or placed where its find ended.
#include <string>
#include <vector>

#include "tables/name_index.hpp"
#include "unit_support.hpp"

namespace {

using vpx::NameIndex;
using vpx::Table;

// Texts as a table cell holds them: each followed by sixteen readable bytes.
struct Stored {
    std::vector<std::string> texts;
    vpx::Text at(std::size_t i) const {
        return {texts[i].data(), static_cast<int>(texts[i].size() - 16)};
    }
    void add(const std::string& text) { texts.push_back(text + std::string(16, '\0')); }
};

int row_of(const NameIndex& index, vpx::Text text, Table table) {
    const int slot = index.find(NameIndex::key(text));
    return slot < 0 ? 0 : index.row(slot, table);
}

TEST(NameIndex, GrowsToSixtyFourThousandLabelsAndFindsEveryOne) {
    static NameIndex index; // as big as the run's own
    index.clear();
    Stored labels;
    constexpr int COUNT = 64000;
    labels.texts.reserve(COUNT + 3);
    for (int i = 1; i <= COUNT; ++i) {
        // short texts, texts of exactly sixteen and long ones that differ in the middle only
        std::string text = "L" + std::to_string(i);
        if (i % 3 == 1) text = "STEP_" + std::string(40, 'A') + std::to_string(i) + std::string(40, 'Z');
        else if (i % 7 == 2) text = (text + "________________").substr(0, 16);
        labels.add(text);
    }
    // Every other one as pass 1 enters a new label: in the free slot where
    // its find ended, through every doubling.
    for (int i = 0; i < COUNT; ++i) {
        const vpx::Text t = labels.at(static_cast<std::size_t>(i));
        if (i % 2 == 0) {
            index.add(Table::LABELS, t, i + 1);
            continue;
        }
        int free_slot = -1;
        ASSERT_EQ(index.find_or_free(NameIndex::key(t), free_slot), -1) << t.view();
        index.add_label_at(free_slot, index.slots(), t, i + 1);
    }
    EXPECT_GE(index.slots(), 2 * COUNT);
    for (int i = 0; i < COUNT; ++i) {
        const vpx::Text t = labels.at(static_cast<std::size_t>(i));
        ASSERT_EQ(row_of(index, t, Table::LABELS), i + 1) << t.view();
        ASSERT_EQ(row_of(index, t, Table::VARIABLES), 0);
    }
    Stored other;
    other.add("L0");
    other.add("STEP_" + std::string(40, 'A') + "1" + std::string(40, 'Y'));
    other.add("");
    for (std::size_t i = 0; i < other.texts.size(); ++i) EXPECT_EQ(index.find(NameIndex::key(other.at(i))), -1);
    // A variable of a label's name gets its own row beside the label's.
    index.add(Table::VARIABLES, labels.at(9), 5);
    EXPECT_EQ(row_of(index, labels.at(9), Table::VARIABLES), 5);
    EXPECT_EQ(row_of(index, labels.at(9), Table::LABELS), 10);
    index.add(Table::LABELS, labels.at(9), 77); // a later row of the same text: the first stays
    EXPECT_EQ(row_of(index, labels.at(9), Table::LABELS), 10);
    index.clear();
    EXPECT_EQ(index.find(NameIndex::key(labels.at(0))), -1);
    EXPECT_EQ(index.slots(), 1);
}

} // namespace
