// A label in column one: LINE_LABEL enters it in the label table in pass 1
// and skips it in pass 2.
#include "core/messages.hpp"
#include "core/points.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"
#include "trace/frames.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "translate/translate.hpp"

namespace vpx {

Point LINE_LABEL() {
    ST(308);
    call_GET_VLSTRING(16);
    ST(309);
    line.VLSTRING_COUNT = 1;
    ST(310);
    ST(311);
    if (scan.LAST_CH != ASC_DOLLAR) return Point::LINE_LABEL_GOOD;
    ST(312);
    report(Message::DOLLAR_IN_LABEL, {scan.VLSTRING_S}); // counted at statement 314
    ST(313);
    ST(314);
    ST(315);
    return Point::LINE_LABEL_GOOD;
}

Point LINE_LABEL_GOOD() {
    ST(316);
    if (run.PASS == 2) {
        label_line_warnings(scan.VLSTRING_S, line.IN_LINE_S);
        return Point::PARSE_LINE;
    }
    label_warnings(scan.VLSTRING_S, line.IN_LINE_S);
    ST(317);
    ST(318);
    // A duplicate leaves the loop by a jump: its frame stays on the stack.
    if (lookup_loop(Table::LABELS, LookupWord(scan.VLSTRING_S), 17, tables.LINE_LABEL_COUNTER, tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT,
                    319, 320, [](int row) { return tables.LINE_LABELS_S.text(row, tables.LINE_LABELS_NAME); }))
        return Point::DUP_LINE_LABEL;
    ST(321);
    ST(322);
    ++tables.LINE_LABEL_COUNT;
    ST(323);
    // No bound: a label on every line of the source has its row.
    tables.LINE_LABELS_S.reach(tables.LINE_LABEL_COUNT);
    TableRow& row = tables.LINE_LABELS_S[tables.LINE_LABEL_COUNT];
    ST(324);
    ST(325);
    let_or_stop(325, row.cell(tables.LINE_LABELS_NAME), scan.VLSTRING_S);
    name_index.add(Table::LABELS, row.cell(tables.LINE_LABELS_NAME), tables.LINE_LABEL_COUNT);
    ST(326);
    call(19, PREPARE_LINE_NUMBER, line_number_text);
    ST(327);
    let_or_stop(327, row.cell(tables.LINE_LABELS_NUMBER), tables.LN__S);
    ST(328);
    ST(329);
    return Point::OUTPUT_LINE;
}

Point DUP_LINE_LABEL() {
    ST(331);
    report(Message::DUPLICATE_LABEL, {scan.VLSTRING_S}); // counted at statement 332
    ST(332);
    ST(333);
    return Point::OUTPUT_LINE;
}

} // namespace vpx
