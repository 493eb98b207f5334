// The line label table; PREPARE_LINE_NUMBER makes the line number's text.
#include "core/run.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "tables/tables.hpp"

namespace vpx {

TableRow LINE_LABELS_S[LABEL_CAPACITY + 1];
int LINE_LABEL_MAX_COUNT = 0, LINE_LABEL_START = 0, LINE_LABEL_COUNT = 0, LINE_LABEL_COUNTER = 0;
int LINE_LABELS_NAME = 0, LINE_LABELS_NUMBER = 0;
StrVal LN__S;

void line_number_text() {
    ST(254);
    str_S(LINE_NUMBER);
    let_or_stop(254, LN__S, LNR__S); // a number's text always fits
}

void PREPARE_LINE_NUMBER() {
    line_number_text();
    do_return();
}

} // namespace vpx
