// Symbol tables: reserved words, line labels, variables and constants.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "io/lanes.hpp"
#include "core/run.hpp"
#include "core/strval.hpp"
#include "tables/table_memory.hpp"

namespace vpx {

// The tables' sizes. The keyword and reserved pair tables are 1-based
// arrays with one row more than they hold; the label and variable tables
// grow with the source, a row at a time, and the run's *_MAX_COUNT
// variables are set to these.
inline constexpr int KEYWORD_CAPACITY = 200;       // reserved words
inline constexpr int RESERVED_PAIR_CAPACITY = 10;  // two-letter names BASIC keeps for itself
inline constexpr int LABEL_CAPACITY = 2147483647;  // line labels: as many as the source has lines
inline constexpr int VARIABLE_CAPACITY = 2147483647; // variables and constants: rows without a bound
// The two-character names the CoCo takes that volpex draws: the letter pairs
// AA to ZZ, then a letter and a digit (A0 to Z9), less the reserved pairs
// (AS BF FN GO IF ON OR PI TO), EE and E0 to E9 (which read as
// numbers). A variable past the last of them is "Too many variables".
inline constexpr int TWO_CHARACTER_NAMES = 26 * 26 + 26 * 10 - 9 - 1 - 10;

// reserved word tables, loaded between the passes from `datav`
inline constexpr int DATAV_SIZE = 193;
extern const char* const datav[DATAV_SIZE];
// Whether a word (in upper case) is a keyword of two or more letters, such as
// GOTO, TO or MID$; the one-letter A, B, G and R and "?" are not.
// A lookup of its own, usable before the keyword table is loaded: no
// statement, no frame.
// Only the keywords of the run's target BASIC (-bLEVEL) count.
bool is_multi_letter_keyword(std::string_view word);
// A name that begins with a digit (1TO10), or a keyword of two or more
// letters followed by digits only (GOTO100, THEN100, TO10): BASIC code
// written without its blanks. A1 is an ordinary name: A is a one-letter keyword.
bool runs_together(std::string_view name);
// Whether a word (in upper case) is USR or DEFUSR with one digit (USR0,
// DEFUSR9): the CoCo's keyword with the number of its machine-code routine
// (Extended Color BASIC's; a name for a Color BASIC target).
bool is_usr_with_digit(std::string_view word);
// The first BASIC level that has the keyword (a word of the keyword table):
// Color BASIC for its own keywords and for the table's words of no level
// (A, B, G, R, BF, PI, ?, CONSTANT and the like), else the level that
// brought it. Whether the run's target has it.
BasicLevel keyword_level(std::string_view word);
inline bool in_target(std::string_view word) { return keyword_level(word) <= options.target; }

// What the fast path does with a keyword beyond copying it, told once per
// row of the keyword table when it is loaded: REM and LET end the scan at
// their points, DATA makes a DATA line, CONSTANT vanishes, GOTO and GOSUB
// open a jump list, and so do TO and SUB right after GO; after DEF a word
// FNNAME is FN and a function's name; THEN, ELSE, RUN and RESTORE may be
// followed by a line number; FOR assigns to the name after it.
enum class KeywordKind : unsigned char { OTHER, REM, LET, DATA, CONSTANT, JUMP, GO, AFTER_GO, DEF, LINE_JUMP, FOR };
KeywordKind keyword_kind_of(std::string_view word);
bool takes_line_number(std::string_view word);

// A value for each row of a table, by its number (entry 0 unused).
template <class T>
class RowValues {
public:
    T& operator[](int row) { return values_[static_cast<std::size_t>(row)]; }
    T operator[](int row) const { return values_[static_cast<std::size_t>(row)]; }
    // Row `row` gets its value (rows are added in order; a row taken out
    // again is added anew).
    void add(int row, T value) {
        if (values_.empty()) values_.push_back(T{});
        values_.resize(static_cast<std::size_t>(row));
        values_.push_back(value);
    }

private:
    TableVector<T> values_;
};

// A cell of a table: its text lies in the tables' store (below), where
// sixteen readable bytes follow it, so that it is an operand like any value.
// A cell holds what its text needs; a longer text moves it to new room.
inline char EMPTY_CELL_TEXT[32] = {};
struct Cell {
    char* buf = EMPTY_CELL_TEXT;
    int len = 0;
    int cap = 0; // the room at buf
    std::string_view view() const { return {buf, static_cast<std::size_t>(len)}; }
    operator Text() const { return {buf, len}; }
};
inline bool operator==(const StrVal& a, const Cell& b) { return a.view() == b.view(); }

// The room of the cells' texts: blocks that never move, so that a cell's
// text stays where the index found it.
class CellStore {
public:
    // Room for n characters and sixteen readable bytes after them.
    char* take(int n);
    std::size_t bytes() const { return held_; }

private:
    // Blocks of 64 KB, and of 1 MB once the store holds LARGE_TABLE, zero
    // when taken (take_table_bytes).
    static constexpr std::size_t BLOCK = 1 << 16;
    struct Block {
        char* at = nullptr;
        std::size_t bytes = 0;
        Block() = default;
        Block(char* p, std::size_t n) : at(p), bytes(n) {}
        Block(Block&& b) noexcept : at(std::exchange(b.at, nullptr)), bytes(b.bytes) {}
        Block& operator=(Block&&) = delete;
        ~Block();
    };
    std::vector<Block> blocks_;
    char* at_ = nullptr;
    std::size_t room_ = 0;
    std::size_t held_ = 0;
};

// A row of the label table (columns name and number) and of the variable
// table (columns name and replacement); columns are 1-based.
struct TableRow {
    Cell col[2];
    Cell& cell(int column) { return col[column - 1]; }
    const Cell& cell(int column) const { return col[column - 1]; }
};

// A table that grows a row at a time; rows are 1-based.
template <class Row>
class Rows {
public:
    Row& operator[](int row) { return rows_[static_cast<std::size_t>(row - 1)]; }
    const Row& operator[](int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
    // Row `row` exists from now on (rows are added in order).
    void reach(int row) {
        while (rows_.size() < static_cast<std::size_t>(row)) rows_.emplace_back();
    }
    int size() const { return static_cast<int>(rows_.size()); }
    void reserve(int rows) { rows_.reserve(static_cast<std::size_t>(rows)); }
    // The text of a row's column; empty for a row not there (a scan looks at
    // its first row also in an empty table).
    std::string_view text(int row, int column) const {
        return row >= 1 && row <= size() ? (*this)[row].cell(column).view() : std::string_view{};
    }

private:
    TableVector<Row> rows_;
};

// The line numbers' texts of the label table's rows, eight bytes a row side
// by side, so that a use of a label in pass 2 reads them from a small array
// instead of its row and then its cell (two reads far apart in a long
// source). A text of one to eight characters, none of them a zero byte,
// is its bytes with zeros after them; 0 stands for "see the cell". Two rows
// more than the table holds are there, zero, so that sixteen bytes may be
// read after any text.
class LabelNumbers {
public:
    void set(int row, Text text) {
        const std::size_t at = static_cast<std::size_t>(row);
        while (words_.size() < at + 3) words_.push_back(0); // a row at a time: no call to fill
        std::uint64_t w = 0;
        if (text.len >= 1 && text.len <= 8) {
            std::memcpy(&w, text.buf, 8); // a text is followed by sixteen readable bytes
            const std::uint64_t past = text.len == 8 ? 0 : ~std::uint64_t{0} << (8 * text.len);
            w &= ~past;
            // A zero byte inside would shorten the text read back (the bytes
            // past the text counted as 0xFF, never zero).
            const std::uint64_t v = w | past;
            if (((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0) w = 0;
        }
        words_[at] = w;
    }
    // The text of a row set, or an empty one with a null buffer when its
    // cell tells it.
    Text get(int row) const {
        const std::uint64_t& w = words_[static_cast<std::size_t>(row)];
        if (w == 0) [[unlikely]] return {nullptr, 0};
        return {reinterpret_cast<const char*>(&w), (static_cast<int>(std::bit_width(w)) + 7) / 8};
    }
    void reserve(int rows) { words_.reserve(static_cast<std::size_t>(rows) + 3); }

private:
    TableVector<std::uint64_t> words_;
};

// The tables (the naming rule is in core/run.hpp); rows are 1-based.
struct Tables {
    int datac = 0; // the next entry of datav to read
    // reserved words
    StrVal KEYWORD_S;
    Cell KEYWORD_TABLE_S[KEYWORD_CAPACITY + 1];
    int KEYWORD_TABLE_MAX_COUNT = 0, KEYWORD_TABLE_START = 0, KEYWORD_TABLE_COUNT = 0, KEYWORD_TABLE_COUNTER = 0;
    KeywordKind keyword_kind[KEYWORD_CAPACITY + 1] = {};
    // Rows that take a line number after them (GOTO, GOSUB, THEN, ELSE, RUN,
    // RESTORE, LIST, LLIST, DEL, EDIT), and DRAW and PLAY: told once per row.
    bool line_number_keyword[KEYWORD_CAPACITY + 1] = {};
    bool draw_play_keyword[KEYWORD_CAPACITY + 1] = {};
    StrVal ILLEGAL_2CH_VARIABLE_S;
    Cell ILLEGAL_2CH_VARIABLE_TABLE_S[RESERVED_PAIR_CAPACITY + 1];
    int ILLEGAL_2CH_VARIABLE_TABLE_MAX_COUNT = 0, ILLEGAL_2CH_VARIABLE_TABLE_START = 0,
        ILLEGAL_2CH_VARIABLE_TABLE_COUNT = 0, ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = 0;
    // line labels: rows 1 to LINE_LABEL_COUNT
    Rows<TableRow> LINE_LABELS_S;
    int LINE_LABEL_MAX_COUNT = 0, LINE_LABEL_START = 0, LINE_LABEL_COUNT = 0, LINE_LABEL_COUNTER = 0;
    int LINE_LABELS_NAME = 0, LINE_LABELS_NUMBER = 0;
    StrVal LN__S;
    long long held_line_number = -1; // the line number whose text LN$ holds
    LabelNumbers label_numbers; // the NUMBER column again, for the uses of the labels
    // variables and constants: rows 1 to VARIABLE_NAMES_COUNT
    Rows<TableRow> VARIABLE_NAMES_S;
    int VARIABLE_NAMES_MAX_COUNT = 0, VARIABLE_NAMES_START = 0, VARIABLE_NAMES_COUNT = 0,
        VARIABLE_NAMES_COUNTER = 0;
    int VARIABLE_NAMES_NAME = 0, VARIABLE_NAMES_2CH = 0;
    int HIGH_2CH_VARIABLE = 0, LOW_2CH_VARIABLE = 0;
    StrVal NEW_2CH_VARIABLE_S;
    StrVal CONSTANT_NAME_S;
    int CONSTANT_INDEX = 0;
    // The X substitution of a quoted string on a #CONSTANT line named the
    // constant being defined (CONSTANT_INDEX), which has no value yet.
    bool defining_row_used = false;
    // Whether a row of the variable table was entered on a #CONSTANT line (a
    // constant) rather than as a variable with a two-letter name.
    // (1-based, like the rows; entry 0 unused)
    RowValues<unsigned char> constant_row;
    // Whether the name of a row runs together (runs_together): a warning's
    // test, told once when the row is entered.
    RowValues<unsigned char> runs_together_row;
    // Whether a use of a row writes something else than its replacement as
    // it stands (use_of_row): a computed constant below zero, or a variable
    // that a later #CONSTANT line defined, whose uses from there on are those
    // of the constant's row (moved_to_row).
    RowValues<unsigned char> special_row;
    RowValues<unsigned char> negative_row;
    RowValues<int> moved_to_row;
    // The line where a row was entered (a variable's first use), and a
    // numeric constant's value.
    RowValues<long long> entered_line_row;
    RowValues<double> constant_number_row;
    CellStore store; // the texts of the cells
};
extern Tables tables;

void PREPARE_LINE_NUMBER();
void line_number_text(); // its work, on both paths
// The same where nothing is traced: when LN$ holds the number of the line
// before, only its last digits are made one more (unless all are 9s); the
// common case, a last digit below 9, inline.
void next_line_number_carried();
inline void next_line_number_text() {
    StrVal& ln = tables.LN__S;
    if (tables.held_line_number == run.LINE_NUMBER - 1 && ln.len > 0 && ln.len <= 16 && ln.buf[ln.len - 1] != '9')
        [[likely]] {
        // The last digit one up, the text's first sixteen bytes stored as a
        // whole: the copy of them into the output line, which follows, reads
        // them as a whole, and would wait until a store of the one byte is done.
        static constexpr auto ONE_AT = [] {
            std::array<std::array<char, 16>, 16> one{};
            for (std::size_t k = 0; k < one.size(); ++k) one[k][k] = 1;
            return one;
        }();
        static_assert(sizeof(ln.buf) >= sizeof(Lanes));
        const Lanes digits = load_lanes(ln.buf) + load_lanes(ONE_AT[static_cast<std::size_t>(ln.len - 1)].data());
        std::memcpy(ln.buf, &digits, sizeof digits);
        tables.held_line_number = run.LINE_NUMBER;
        return;
    }
    next_line_number_carried();
}
void GET_NEW_2CH_VARIABLE();
void new_2ch_name(); // its work on the fast path

// The line number's text of a row of the label table.
inline Text label_number(int row) {
    const Text t = tables.label_numbers.get(row);
    if (t.buf != nullptr) [[likely]] return t;
    return tables.LINE_LABELS_S[row].cell(tables.LINE_LABELS_NUMBER);
}

// The replacement text (column 2) of a row.
inline Cell& replacement(int row) { return tables.VARIABLE_NAMES_S[row].cell(tables.VARIABLE_NAMES_2CH); }

// The assignments of the translator's statements into a table cell: like
// those into a value (core/strval.hpp), a result over 4096 characters stops
// the run.
void let_or_stop(int stmt, Cell& dest, Text src);
void join_or_stop(int stmt, Cell& dest, Text first, Text second);

// The first five statements of both entry paths (177-181 in a quoted string,
// 378-382 in a statement; `first` is 177 or 378): the count raised, the limit
// tested ("Too many variables" stops the run), the word stored as the name,
// "Pending". The caller tells the cross-reference (xref_name_entered).
void enter_row(int first, const StrVal& word);

// The row a use of `row` stands for (moved_to_row), and the text it writes
// after `before` (the output line so far): a computed constant below zero is
// written in parentheses after "^", "*", "/", "+" or "-" (blanks between them
// passed over). Only for rows of special_row.
Text use_of_row(int& row, std::string_view before);

// A row of the variable table taken out again, the rows after it one up (a
// definition that defines nothing: its row, and names drawn after it on its
// line). The cross-reference is told by the caller (xref_name_removed).
void remove_row(int row);

// Between the passes: the keyword table and the reserved pairs loaded from
// the keyword list (LOAD_KEYWORDS's work, its statements announced), and the
// variable table set afresh for pass 2, its names drawn again from AA.
void load_keyword_tables();
void tables_begin_pass2();
// The start of a run: the label table set up, empty.
void tables_begin_pass1();

void reset_tables();

} // namespace vpx
