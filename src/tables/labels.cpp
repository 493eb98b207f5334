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

void next_line_number_carried() {
    StrVal& ln = tables.LN__S;
    if (tables.held_line_number == run.LINE_NUMBER - 1 && ln.len > 0) {
        // The nines at the end become zeros and the digit before them one
        // up; a number of nines only (99 to 100) is made anew.
        int k = ln.len - 1;
        while (k >= 0 && ln.buf[k] == '9') --k;
        if (k >= 0 && ln.buf[k] >= '0' && ln.buf[k] <= '8') {
            ++ln.buf[k];
            for (int i = k + 1; i < ln.len; ++i) ln.buf[i] = '0';
            tables.held_line_number = run.LINE_NUMBER;
            return;
        }
    }
    line_number_text();
}

void PREPARE_LINE_NUMBER() {
    line_number_text();
    do_return();
}

} // namespace vpx
