// The line label table; PREPARE_LINE_NUMBER makes the line number's text.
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
        ++ln.buf[ln.len - 1];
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
