// The line label table; PREPARE_LINE_NUMBER makes the line number's text.
#include <array>
#include <cstring>

#include "io/lanes.hpp"
#include "core/run.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "tables/tables.hpp"

namespace vpx {


void line_number_text() {
    ST(254);
    str_S(run.LINE_NUMBER);
    let_or_stop(254, tables.LN__S, LNR__S); // a number's text always fits
    tables.held_line_number = run.LINE_NUMBER;
}

void next_line_number_text() {
    StrVal& ln = tables.LN__S;
    if (tables.held_line_number == run.LINE_NUMBER - 1 && ln.len > 0 && ln.buf[ln.len - 1] != '9') [[likely]] {
        // The last digit one up, the text's first sixteen bytes stored as a
        // whole: the copy of them into the output line, which follows, reads
        // them as a whole, and would wait until a store of the one byte is done.
        static constexpr auto ONE_AT = [] {
            std::array<std::array<char, 16>, 16> one{};
            for (std::size_t k = 0; k < one.size(); ++k) one[k][k] = 1;
            return one;
        }();
        static_assert(sizeof(ln.buf) >= sizeof(Lanes));
        if (ln.len <= 16) [[likely]] {
            const Lanes digits = load_lanes(ln.buf) + load_lanes(ONE_AT[static_cast<std::size_t>(ln.len - 1)].data());
            std::memcpy(ln.buf, &digits, sizeof digits);
        } else {
            ++ln.buf[ln.len - 1];
        }
        tables.held_line_number = run.LINE_NUMBER;
        return;
    }
    line_number_text();
}

void PREPARE_LINE_NUMBER() {
    line_number_text();
    do_return();
}

} // namespace vpx
