// The variable and constant table and the two-letter name allocator.
#include "core/run.hpp"
#include "io/console.hpp"
#include "trace/frames.hpp"
#include "io/stop.hpp"
#include "trace/trace.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"

namespace vpx {

TableRow VARIABLE_NAMES_S[VARIABLE_CAPACITY + 1];
int VARIABLE_NAMES_MAX_COUNT = 0, VARIABLE_NAMES_START = 0, VARIABLE_NAMES_COUNT = 0, VARIABLE_NAMES_COUNTER = 0;
int VARIABLE_NAMES_NAME = 0, VARIABLE_NAMES_2CH = 0;
int HIGH_2CH_VARIABLE = 0, LOW_2CH_VARIABLE = 0;
StrVal NEW_2CH_VARIABLE_S;
StrVal CONSTANT_NAME_S;
int CONSTANT_INDEX = 0;
bool constant_row[VARIABLE_CAPACITY + 1];

void enter_row(int first, const StrVal& word) {
    ST(first);
    ++VARIABLE_NAMES_COUNT;
    ST(first + 1);
    if (VARIABLE_NAMES_COUNT > VARIABLE_NAMES_MAX_COUNT) {
        console().printf("%lld Too many variables", LINE_NUMBER);
        fatal_stop();
    }
    ST(first + 2);
    ST(first + 3);
    StrVal& name = VARIABLE_NAMES_S[VARIABLE_NAMES_COUNT].cell[VARIABLE_NAMES_NAME];
    let_or_stop(first + 3, name, word);
    name_index.add(Table::VARIABLES, name, VARIABLE_NAMES_COUNT);
    constant_row[VARIABLE_NAMES_COUNT] = false;
    ST(first + 4);
    let_or_stop(first + 4, replacement(VARIABLE_NAMES_COUNT), literal("Pending"));
}

void GET_NEW_2CH_VARIABLE() {
    for (;;) {
        ST(218);
        join_or_stop(218, NEW_2CH_VARIABLE_S, chr_S(HIGH_2CH_VARIABLE), chr_S(LOW_2CH_VARIABLE));
        ST(219);
        ST(220);
        ++LOW_2CH_VARIABLE;
        ST(221);
        if (LOW_2CH_VARIABLE > 'Z') {
            ST(222);
            LOW_2CH_VARIABLE = 'A';
            ST(223);
            ST(224);
            ++HIGH_2CH_VARIABLE;
            ST(225);
            if (HIGH_2CH_VARIABLE > 'Z') {
                ST(226);
                HIGH_2CH_VARIABLE = 'A';
                ST(227);
            }
        }
        // CHECK_NEW_2CH_VARIABLE
        ST(228);
        push_loop(11);
        ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = ILLEGAL_2CH_VARIABLE_TABLE_START;
        bool reserved = false;
        for (;;) {
            ST(229);
            if (NEW_2CH_VARIABLE_S == ILLEGAL_2CH_VARIABLE_TABLE_S[ILLEGAL_2CH_VARIABLE_TABLE_COUNTER]) {
                // The candidate is reserved: the loop's frame stays until the return.
                reserved = true;
                break;
            }
            ST(230);
            do_next();
            if (++ILLEGAL_2CH_VARIABLE_TABLE_COUNTER > ILLEGAL_2CH_VARIABLE_TABLE_COUNT) {
                loop_end();
                break;
            }
        }
        if (!reserved) break;
    }
    ST(231);
    ST(232);
    do_return();
}

void new_2ch_name() {
    for (;;) {
        NEW_2CH_VARIABLE_S.len = 2;
        NEW_2CH_VARIABLE_S.buf[0] = static_cast<char>(HIGH_2CH_VARIABLE);
        NEW_2CH_VARIABLE_S.buf[1] = static_cast<char>(LOW_2CH_VARIABLE);
        if (++LOW_2CH_VARIABLE > 'Z') {
            LOW_2CH_VARIABLE = 'A';
            if (++HIGH_2CH_VARIABLE > 'Z') HIGH_2CH_VARIABLE = 'A';
        }
        int row = ILLEGAL_2CH_VARIABLE_TABLE_START;
        while (!(NEW_2CH_VARIABLE_S == ILLEGAL_2CH_VARIABLE_TABLE_S[row]) && row < ILLEGAL_2CH_VARIABLE_TABLE_COUNT)
            ++row;
        const bool reserved = NEW_2CH_VARIABLE_S == ILLEGAL_2CH_VARIABLE_TABLE_S[row];
        ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = reserved ? row : row + 1;
        if (!reserved) return;
    }
}

void reset_tables() {
    datac = 0;
    KEYWORD_S.clear();
    for (auto& k : KEYWORD_TABLE_S) k.clear();
    KEYWORD_TABLE_MAX_COUNT = KEYWORD_TABLE_START = KEYWORD_TABLE_COUNT = KEYWORD_TABLE_COUNTER = 0;
    ILLEGAL_2CH_VARIABLE_S.clear();
    for (auto& k : ILLEGAL_2CH_VARIABLE_TABLE_S) k.clear();
    ILLEGAL_2CH_VARIABLE_TABLE_MAX_COUNT = ILLEGAL_2CH_VARIABLE_TABLE_START = 0;
    ILLEGAL_2CH_VARIABLE_TABLE_COUNT = ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = 0;
    for (auto& r : LINE_LABELS_S) for (auto& c : r.cell) c.clear();
    LINE_LABEL_MAX_COUNT = LINE_LABEL_START = LINE_LABEL_COUNT = LINE_LABEL_COUNTER = 0;
    LINE_LABELS_NAME = LINE_LABELS_NUMBER = 0;
    LN__S.clear();
    for (auto& r : VARIABLE_NAMES_S) for (auto& c : r.cell) c.clear();
    VARIABLE_NAMES_MAX_COUNT = VARIABLE_NAMES_START = VARIABLE_NAMES_COUNT = VARIABLE_NAMES_COUNTER = 0;
    VARIABLE_NAMES_NAME = VARIABLE_NAMES_2CH = 0;
    HIGH_2CH_VARIABLE = LOW_2CH_VARIABLE = 0;
    NEW_2CH_VARIABLE_S.clear();
    CONSTANT_NAME_S.clear();
    CONSTANT_INDEX = 0;
    for (bool& c : constant_row) c = false;
    name_index.clear();
}

} // namespace vpx
