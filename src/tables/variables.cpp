// The variable and constant table and the two-letter name allocator.
#include "core/chars.hpp"
#include "core/messages.hpp"
#include "core/run.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"

namespace vpx {

constinit Tables tables;


void enter_row(int first, const StrVal& word) {
    ST(first);
    ++tables.VARIABLE_NAMES_COUNT;
    ST(first + 1);
    if (tables.VARIABLE_NAMES_COUNT > tables.VARIABLE_NAMES_MAX_COUNT) report_stop(Message::TOO_MANY_VARIABLES);
    ST(first + 2);
    ST(first + 3);
    StrVal& name = tables.VARIABLE_NAMES_S[tables.VARIABLE_NAMES_COUNT].cell[tables.VARIABLE_NAMES_NAME];
    let_or_stop(first + 3, name, word);
    name_index.add(Table::VARIABLES, name, tables.VARIABLE_NAMES_COUNT);
    tables.constant_row[tables.VARIABLE_NAMES_COUNT] = false;
    tables.digit_edge_row[tables.VARIABLE_NAMES_COUNT] = name.len > 0 && (is_digit(name.buf[0]) || is_digit(name.buf[name.len - 1]));
    tables.special_row[tables.VARIABLE_NAMES_COUNT] = false;
    tables.negative_row[tables.VARIABLE_NAMES_COUNT] = false;
    tables.moved_to_row[tables.VARIABLE_NAMES_COUNT] = 0;
    tables.entered_line_row[tables.VARIABLE_NAMES_COUNT] = run.LINE_NUMBER;
    tables.constant_number_row[tables.VARIABLE_NAMES_COUNT] = 0;
    ST(first + 4);
    let_or_stop(first + 4, replacement(tables.VARIABLE_NAMES_COUNT), literal("Pending"));
}

const StrVal& use_of_row(int& row, std::string_view before) {
    if (tables.moved_to_row[row] != 0) row = tables.moved_to_row[row];
    if (tables.negative_row[row]) {
        std::size_t at = before.size();
        while (at > 0 && before[at - 1] == ' ') --at;
        const char last = at > 0 ? before[at - 1] : ' ';
        if (last == '^' || last == '*' || last == '/' || last == '+' || last == '-') {
            static StrVal bracketed;
            const StrVal& value = replacement(row);
            bracketed.len = value.len + 2;
            bracketed.buf[0] = '(';
            for (int i = 0; i < value.len; ++i) bracketed.buf[i + 1] = value.buf[i];
            bracketed.buf[value.len + 1] = ')';
            return bracketed;
        }
    }
    return replacement(row);
}

void remove_last_row() {
    const int row = tables.VARIABLE_NAMES_COUNT;
    name_index.remove(Table::VARIABLES, tables.VARIABLE_NAMES_S[row].cell[tables.VARIABLE_NAMES_NAME], row);
    tables.VARIABLE_NAMES_S[row] = TableRow{};
    tables.constant_row[row] = false;
    --tables.VARIABLE_NAMES_COUNT;
}

void GET_NEW_2CH_VARIABLE() {
    for (;;) {
        ST(218);
        join_or_stop(218, tables.NEW_2CH_VARIABLE_S, chr_S(tables.HIGH_2CH_VARIABLE), chr_S(tables.LOW_2CH_VARIABLE));
        ST(219);
        ST(220);
        ++tables.LOW_2CH_VARIABLE;
        ST(221);
        if (tables.LOW_2CH_VARIABLE > 'Z') {
            ST(222);
            tables.LOW_2CH_VARIABLE = 'A';
            ST(223);
            ST(224);
            ++tables.HIGH_2CH_VARIABLE;
            ST(225);
            if (tables.HIGH_2CH_VARIABLE > 'Z') {
                ST(226);
                tables.HIGH_2CH_VARIABLE = 'A';
                ST(227);
            }
        }
        // CHECK_NEW_2CH_VARIABLE
        ST(228);
        push_loop(11);
        tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = tables.ILLEGAL_2CH_VARIABLE_TABLE_START;
        bool reserved = false;
        for (;;) {
            ST(229);
            if (tables.NEW_2CH_VARIABLE_S == tables.ILLEGAL_2CH_VARIABLE_TABLE_S[tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNTER]) {
                // The candidate is reserved: the loop's frame stays until the return.
                reserved = true;
                break;
            }
            ST(230);
            do_next();
            if (++tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNTER > tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT) {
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
        tables.NEW_2CH_VARIABLE_S.len = 2;
        tables.NEW_2CH_VARIABLE_S.buf[0] = static_cast<char>(tables.HIGH_2CH_VARIABLE);
        tables.NEW_2CH_VARIABLE_S.buf[1] = static_cast<char>(tables.LOW_2CH_VARIABLE);
        if (++tables.LOW_2CH_VARIABLE > 'Z') {
            tables.LOW_2CH_VARIABLE = 'A';
            if (++tables.HIGH_2CH_VARIABLE > 'Z') tables.HIGH_2CH_VARIABLE = 'A';
        }
        int row = tables.ILLEGAL_2CH_VARIABLE_TABLE_START;
        while (!(tables.NEW_2CH_VARIABLE_S == tables.ILLEGAL_2CH_VARIABLE_TABLE_S[row]) && row < tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT)
            ++row;
        const bool reserved = tables.NEW_2CH_VARIABLE_S == tables.ILLEGAL_2CH_VARIABLE_TABLE_S[row];
        tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = reserved ? row : row + 1;
        if (!reserved) return;
    }
}

void reset_tables() {
    // The process starts with the tables and the index as fresh ones are
    // (both constinit, all zero), so the first run leaves them alone: writing them would
    // touch every page of their 280 KB, when a small source uses a few rows.
    static bool used = false;
    if (used) {
        renew(tables);
        name_index.clear();
    }
    used = true;
}

} // namespace vpx
