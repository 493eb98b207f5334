#include "tables/lookup.hpp"

#include <iterator>

#include "runtime/frames.hpp"
#include "tables/tables.hpp"

namespace vpx {

NameIndex name_index;
// The index keeps a row in one byte.
static_assert(std::size(KEYWORD_TABLE_S) <= 256 && std::size(LINE_LABELS_S) <= 256 && std::size(VARIABLE_NAMES_S) <= 256);

int indexed_loop(int found_row, int resume, int after_loop, int& counter, int start, int count) {
    push_loop(resume);
    int row = found_row;
    if (row > count) row = 0; // not yet among the rows the loop looks at
    if (row != 0) {
        counter = row;
        if (row > start) {
            // The NEXTs of the rows before the hit went back into the loop.
            forvar = LOOP_MARKER;
            back = after_loop;
            switcher = resume;
        }
        return row;
    }
    // The body runs once even when count is below start.
    counter = (count > start ? count : start) + 1;
    forvar = LOOP_MARKER;
    back = after_loop;
    loop_end();
    return 0;
}

} // namespace vpx
