// The variable and constant table and the two-letter name allocator.
#include <cstdint>
#include <cstring>

#include "core/chars.hpp"
#include "core/messages.hpp"
#include "core/run.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"

namespace vpx {

constinit Tables tables;


CellStore::Block::~Block() {
    if (at != nullptr) give_back_table_bytes(at, bytes);
}

char* CellStore::take(int n) {
    // Whole words; the sixteen readable bytes after a text are the texts
    // that follow it, or the room past the block's end.
    const std::size_t need = static_cast<std::size_t>(n < 8 ? 8 : (n + 7) & ~7);
    if (need > room_) {
        // A text longer than a quarter of a block gets a block of its own.
        const std::size_t block = held_ < LARGE_TABLE ? BLOCK : (std::size_t{1} << 20) - 16;
        const std::size_t size = need > block / 4 ? need : block;
        const std::size_t bytes = size + 16;
        char* const p = static_cast<char*>(take_table_bytes(bytes, true));
        blocks_.emplace_back(p, bytes);
        held_ += bytes;
        if (size != block) return p;
        at_ = p;
        room_ = block;
    }
    char* const text = at_;
    at_ += need;
    room_ -= need;
    return text;
}

namespace {
void put(Cell& dest, Text src) {
    if (src.len > dest.cap) {
        dest.buf = tables.store.take(src.len);
        dest.cap = src.len < 8 ? 8 : (src.len + 7) & ~7;
    }
    // A text of up to sixteen characters (a name, a line's number) without
    // a call: its first and last eight (or four) bytes read, then stored, as
    // memmove would leave them.
    const std::size_t n = static_cast<std::size_t>(src.len);
    if (n >= 8 && n <= 16) {
        std::uint64_t head, tail;
        std::memcpy(&head, src.buf, 8);
        std::memcpy(&tail, src.buf + n - 8, 8);
        std::memcpy(dest.buf, &head, 8);
        std::memcpy(dest.buf + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t head, tail;
        std::memcpy(&head, src.buf, 4);
        std::memcpy(&tail, src.buf + n - 4, 4);
        std::memcpy(dest.buf, &head, 4);
        std::memcpy(dest.buf + n - 4, &tail, 4);
    } else if (n > 0) {
        std::memmove(dest.buf, src.buf, n);
    }
    dest.len = src.len;
}
StrVal joined; // the result of a join into a cell, made before it is stored
} // namespace

void let_or_stop(int stmt, Cell& dest, Text src) {
    static_cast<void>(stmt); // the stop names the line, not the statement
    if (src.buf == dest.buf) return;
    if (src.len > STRING_LIMIT) translation_too_long();
    put(dest, src);
}

void join_or_stop(int stmt, Cell& dest, Text first, Text second) {
    join_or_stop(stmt, joined, first, second);
    put(dest, joined);
}

void enter_row(int first, const StrVal& word) {
    ST(first);
    ++tables.VARIABLE_NAMES_COUNT;
    ST(first + 1);
    if (tables.VARIABLE_NAMES_COUNT > tables.VARIABLE_NAMES_MAX_COUNT) report_stop(Message::TOO_MANY_VARIABLES);
    const int row = tables.VARIABLE_NAMES_COUNT;
    tables.VARIABLE_NAMES_S.reach(row);
    ST(first + 2);
    ST(first + 3);
    Cell& name = tables.VARIABLE_NAMES_S[row].cell(tables.VARIABLE_NAMES_NAME);
    let_or_stop(first + 3, name, word);
    name_index.add(Table::VARIABLES, name, row);
    tables.constant_row.add(row, false);
    tables.runs_together_row.add(row, runs_together(name.view()));
    tables.special_row.add(row, false);
    tables.negative_row.add(row, false);
    tables.moved_to_row.add(row, 0);
    tables.entered_line_row.add(row, run.LINE_NUMBER);
    tables.constant_number_row.add(row, 0);
    ST(first + 4);
    let_or_stop(first + 4, replacement(row), literal("Pending"));
}

Text use_of_row(int& row, std::string_view before) {
    if (tables.moved_to_row[row] != 0) row = tables.moved_to_row[row];
    if (tables.negative_row[row]) {
        std::size_t at = before.size();
        while (at > 0 && before[at - 1] == ' ') --at;
        const char last = at > 0 ? before[at - 1] : ' ';
        if (last == '^' || last == '*' || last == '/' || last == '+' || last == '-') {
            static StrVal bracketed;
            const Cell& value = replacement(row);
            bracketed.len = value.len + 2;
            bracketed.buf[0] = '(';
            for (int i = 0; i < value.len; ++i) bracketed.buf[i + 1] = value.buf[i];
            bracketed.buf[value.len + 1] = ')';
            return bracketed;
        }
    }
    return replacement(row);
}

void remove_row(int row) {
    const int last = tables.VARIABLE_NAMES_COUNT;
    auto name = [](int r) -> Text { return tables.VARIABLE_NAMES_S[r].cell(tables.VARIABLE_NAMES_NAME); };
    for (int r = row; r <= last; ++r) name_index.remove(Table::VARIABLES, name(r), r);
    // The rows after it move up one. They were entered on the line that
    // entered this one (names drawn in its strings): no row leads to them.
    for (int r = row; r < last; ++r) {
        tables.VARIABLE_NAMES_S[r] = tables.VARIABLE_NAMES_S[r + 1];
        tables.constant_row[r] = tables.constant_row[r + 1];
        tables.runs_together_row[r] = tables.runs_together_row[r + 1];
        tables.special_row[r] = tables.special_row[r + 1];
        tables.negative_row[r] = tables.negative_row[r + 1];
        tables.moved_to_row[r] = tables.moved_to_row[r + 1];
        tables.entered_line_row[r] = tables.entered_line_row[r + 1];
        tables.constant_number_row[r] = tables.constant_number_row[r + 1];
        name_index.add(Table::VARIABLES, name(r), r);
    }
    tables.VARIABLE_NAMES_S[last] = TableRow{};
    tables.constant_row[last] = false;
    --tables.VARIABLE_NAMES_COUNT;
}

namespace {
// Whether the pair is a name that volpex copies unchanged from a source, but
// no reserved pair: EE reads as a number.
bool copied_pair(const StrVal& name) { return name.len == 2 && name.buf[0] == 'E' && name.buf[1] == 'E'; }
bool digit_names() { return tables.LOW_2CH_VARIABLE < 'A'; } // past ZZ: a letter and a digit
} // namespace

void GET_NEW_2CH_VARIABLE() {
    for (;;) {
        if (digit_names()) {
            // A letter and a digit, after the letter pairs; no E: E0 to E9 read as numbers.
            ST(663);
            if (tables.HIGH_2CH_VARIABLE > 'Z') report_stop(Message::TOO_MANY_VARIABLES);
            ST(664);
            join_or_stop(664, tables.NEW_2CH_VARIABLE_S, chr_S(tables.HIGH_2CH_VARIABLE), chr_S(tables.LOW_2CH_VARIABLE));
            ST(665);
            ++tables.LOW_2CH_VARIABLE;
            ST(666);
            if (tables.LOW_2CH_VARIABLE > '9') {
                ST(667);
                tables.LOW_2CH_VARIABLE = '0';
                ST(668);
                ++tables.HIGH_2CH_VARIABLE;
                ST(669);
                if (tables.HIGH_2CH_VARIABLE == 'E') ++tables.HIGH_2CH_VARIABLE;
            }
        } else {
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
                    ST(670);
                    tables.LOW_2CH_VARIABLE = '0';
                    ST(227);
                }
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
        if (reserved) continue;
        // A name copied unchanged from a source is no new name either.
        if (!copied_pair(tables.NEW_2CH_VARIABLE_S)) break;
        ST(671);
    }
    ST(231);
    ST(232);
    do_return();
}

void new_2ch_name() {
    for (;;) {
        int& high = tables.HIGH_2CH_VARIABLE;
        int& low = tables.LOW_2CH_VARIABLE;
        if (digit_names() && high > 'Z') report_stop(Message::TOO_MANY_VARIABLES);
        tables.NEW_2CH_VARIABLE_S.len = 2;
        tables.NEW_2CH_VARIABLE_S.buf[0] = static_cast<char>(high);
        tables.NEW_2CH_VARIABLE_S.buf[1] = static_cast<char>(low);
        if (digit_names()) {
            if (++low > '9') {
                low = '0';
                if (++high == 'E') ++high;
            }
        } else if (++low > 'Z') {
            low = 'A';
            if (++high > 'Z') {
                high = 'A';
                low = '0';
            }
        }
        int row = tables.ILLEGAL_2CH_VARIABLE_TABLE_START;
        while (!(tables.NEW_2CH_VARIABLE_S == tables.ILLEGAL_2CH_VARIABLE_TABLE_S[row]) && row < tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT)
            ++row;
        const bool reserved = tables.NEW_2CH_VARIABLE_S == tables.ILLEGAL_2CH_VARIABLE_TABLE_S[row];
        tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = reserved ? row : row + 1;
        if (!reserved && !copied_pair(tables.NEW_2CH_VARIABLE_S)) return;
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

void tables_begin_pass1() {
    tables.LINE_LABEL_MAX_COUNT = LABEL_CAPACITY;
    tables.LINE_LABEL_START = 1;
    tables.LINE_LABEL_COUNT = 0;
    tables.LINE_LABELS_NAME = 1;
    tables.LINE_LABELS_NUMBER = 2;
}

void tables_begin_pass2() {
    tables.VARIABLE_NAMES_MAX_COUNT = VARIABLE_CAPACITY;
    tables.VARIABLE_NAMES_START = 1;
    tables.VARIABLE_NAMES_COUNT = 0;
    tables.VARIABLE_NAMES_NAME = 1;
    tables.VARIABLE_NAMES_2CH = 2;
    tables.HIGH_2CH_VARIABLE = 'A';
    tables.LOW_2CH_VARIABLE = 'A';
}

} // namespace vpx
