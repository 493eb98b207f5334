// A label in column one: LINE_LABEL enters it in the label table in pass 1
// and skips it in pass 2.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/messages.hpp"
#include "core/points.hpp"
#include "core/run.hpp"
#include "io/lanes.hpp"
#include "io/reader.hpp"
#include "scan/cursor.hpp"
#include "scan/scan.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"
#include "trace/frames.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "translate/translate.hpp"

namespace vpx {

namespace {
// The label table's rows at which a source's count of labels is foreseen:
// after the first of them, by how much of the source they came from, so
// that a label on every line of a long source does not grow the table and
// the index a step at a time.
constexpr int FORESEEN_AT = 2048;

[[gnu::noinline, gnu::cold]] void foresee_labels() {
    std::size_t passed = 0, size = 0;
    reader_progress(passed, size);
    if (passed == 0 || size <= passed) return;
    // Each label line takes at least two bytes (a letter and a line end).
    const double more = static_cast<double>(FORESEEN_AT) * static_cast<double>(size - passed) / static_cast<double>(passed);
    const double most = static_cast<double>(size - passed) / 2;
    const int rows = static_cast<int>(std::min({more, most, 4.0e8}));
    tables.LINE_LABELS_S.reserve(FORESEEN_AT + rows);
    tables.label_numbers.reserve(FORESEEN_AT + rows);
    name_index.expect(rows);
}

// The index's slot for the label of a line some lines ahead, fetched while
// the lines before it are taken, so that its lookup does not wait for the
// memory: a long source with a label on every line has an index much larger
// than the cache. The line fetched for moves on a line at a time, from the
// reader's next line on, and starts again there when the reader has passed
// it (or its buffer is another). Only a guess: a line after an LF, a name of
// capitals, digits and underscores.
constexpr int LINES_AHEAD = 8;
void prefetch_label_ahead() {
    std::size_t avail = 0;
    const char* const next = reader_ahead(avail);
    const char* const end = next + avail;
    constexpr std::size_t MOST = 32;
    const char* at = translation.label_fetched_at;
    int lines = 1;
    if (at == nullptr || at < next || at >= end) {
        at = next;
        lines = LINES_AHEAD;
    }
    for (; lines > 0; --lines) {
        if (static_cast<std::size_t>(end - at) < MOST + 1) return; // near the end of what is read: no look
        const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at) - MOST);
        if (lf == nullptr) return;
        at = static_cast<const char*>(lf) + 1;
    }
    translation.label_fetched_at = at;
    if (static_cast<std::size_t>(end - at) < MOST + 1) return;
    // The name's characters sixteen at a time.
    const auto name_length = [](const char* from) {
        const Lanes b = load_lanes(from);
        return static_cast<std::size_t>(first_failed(in_range(b, 'A', 26) | in_range(b, '0', 10) | equal(b, '_')));
    };
    std::size_t n = name_length(at);
    if (n == 16) n += name_length(at + 16);
    if (n == 0 || n == MOST) return;
    // The name is followed by sixteen readable bytes where it lies, as a key reads them.
    name_index.prefetch(NameIndex::key(Text{at, static_cast<int>(n)}));
}
// Statements 321-327: the label in VLSTRING$, found in no row, takes the
// next row with the line's number.
void new_label_row(int free_slot = -1, int slots_then = 0) {
    ST(321);
    ST(322);
    ++tables.LINE_LABEL_COUNT;
    if (tables.LINE_LABEL_COUNT == FORESEEN_AT) [[unlikely]] foresee_labels();
    ST(323);
    // No bound: a label on every line of the source has its row.
    tables.LINE_LABELS_S.reach(tables.LINE_LABEL_COUNT);
    TableRow& row = tables.LINE_LABELS_S[tables.LINE_LABEL_COUNT];
    ST(324);
    ST(325);
    let_or_stop(325, row.cell(tables.LINE_LABELS_NAME), scan.VLSTRING_S);
    name_index.add_label_at(free_slot, slots_then, row.cell(tables.LINE_LABELS_NAME), tables.LINE_LABEL_COUNT);
    ST(326);
    // The fast path's work: the number of the line before made one more
    // when that is the number held (labels on lines in a row).
    call(19, PREPARE_LINE_NUMBER, next_line_number_text);
    ST(327);
    let_or_stop(327, row.cell(tables.LINE_LABELS_NUMBER), tables.LN__S);
    tables.label_numbers.set(tables.LINE_LABEL_COUNT, row.cell(tables.LINE_LABELS_NUMBER));
    if (!trace.literal_path && tables.LINE_LABEL_COUNT >= FORESEEN_AT) prefetch_label_ahead();
}

// Whether a character starts a label in column one, as COLUMN_ONE tells it.
bool starts_label(int code) { return is_upper(code) || is_lower(code) || is_digit(code) || code == ASC_UNDERSCORE; }
} // namespace

bool pass_label_line(const LinePeek& peek) {
    const char* const text = peek.text;
    const int length = static_cast<int>(peek.text_length);
    // The word's reads may look sixteen bytes past its end.
    if (length < 1 || peek.readable < static_cast<std::size_t>(length) + 32) return false;
    if (!starts_label(code_of(text[0]))) return false;
    // The label must end at a blank or at the text's end: no "$" (a
    // message), no code below 32 (a TAB's read or a message).
    int n = 0;
    for (;;) {
        const Lanes b = load_lanes(text + n);
        const Lanes folded = b | 0x20;
        const int k = first_failed(in_range(folded, 'a', 26) | in_range(b, '0', 10) | equal(b, '_') | equal(b, '~'));
        n += k;
        if (k < 16 || n >= length) break;
    }
    if (n < length && text[n] != ' ') return false; // the text ends at a line end or a NUL: n <= length
    // GET_VLSTRING after COLUMN_ONE's read of the first character (which
    // keeps the tilde as the code before it).
    Cursor c{text, length, 1, code_of(text[0]), ASC_TILDE};
    take_word(c);
    // A label that warns, or one met before (a message), goes the whole way.
    const std::string_view name = scan.VLSTRING_S.view();
    if (is_multi_letter_keyword(name)) return false;
    if (is_digit(code_of(name[0])) && name.find_first_not_of("0123456789") == std::string_view::npos) return false;
    // One probe finds the label, or the free slot where its row goes.
    int free_slot = -1;
    const int found = name_index.find_or_free(NameIndex::key(scan.VLSTRING_S), free_slot);
    if (indexed_find(found >= 0 ? name_index.row(found, Table::LABELS) : 0, tables.LINE_LABEL_COUNTER,
                     tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT))
        return false;
    pass_line(peek); // as the line's read leaves the reader, before the row is made
    new_label_row(found >= 0 ? -1 : free_slot, name_index.slots());
    return true;
}

void take_label(Cursor& c) {
    take_word_apart(c);
    line.VLSTRING_COUNT = 1;
    if (c.last == ASC_DOLLAR) report(Message::DOLLAR_IN_LABEL, {scan.VLSTRING_S});
    if (run.PASS == 2) {
        label_line_warnings(scan.VLSTRING_S, line.IN_LINE_S, c.pos);
        return;
    }
    label_warnings(scan.VLSTRING_S, line.IN_LINE_S);
    if (indexed_find(LookupWord(scan.VLSTRING_S).row_in(Table::LABELS), tables.LINE_LABEL_COUNTER,
                     tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT))
        report(Message::DUPLICATE_LABEL, {scan.VLSTRING_S});
    else
        new_label_row();
}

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
        label_line_warnings(scan.VLSTRING_S, line.IN_LINE_S, scan.IN_LINE_CHAR_COUNTER);
        return Point::PARSE_LINE;
    }
    label_warnings(scan.VLSTRING_S, line.IN_LINE_S);
    ST(317);
    ST(318);
    // A duplicate leaves the loop by a jump: its frame stays on the stack.
    if (lookup_loop(Table::LABELS, LookupWord(scan.VLSTRING_S), 17, tables.LINE_LABEL_COUNTER, tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT,
                    319, 320, [](int row) { return tables.LINE_LABELS_S.text(row, tables.LINE_LABELS_NAME); }))
        return Point::DUP_LINE_LABEL;
    new_label_row();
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
