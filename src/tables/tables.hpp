// Symbol tables: reserved words, line labels, variables and constants.
#pragma once

#include <string_view>

#include "core/strval.hpp"

namespace vpx {

// The tables' capacities. Every table is 1-based: its array has one row more
// than it holds, and the run's *_MAX_COUNT variables are set to these.
inline constexpr int KEYWORD_CAPACITY = 200;       // reserved words
inline constexpr int RESERVED_PAIR_CAPACITY = 10;  // two-letter names BASIC keeps for itself
inline constexpr int LABEL_CAPACITY = 100;         // line labels
inline constexpr int VARIABLE_CAPACITY = 150;      // variables and constants

// reserved word tables, loaded between the passes from `datav`
inline constexpr int DATAV_SIZE = 193;
extern const char* const datav[DATAV_SIZE];
// Whether a word (in upper case) is a keyword of two or more letters, such as
// GOTO, TO or MID$; the one-letter A, B, G and R and "?" are not.
// A lookup of its own, usable before the keyword table is loaded: no
// statement, no frame.
bool is_multi_letter_keyword(std::string_view word);
// Whether a word (in upper case) is USR or DEFUSR with one digit (USR0,
// DEFUSR9): the CoCo's keyword with the number of its machine-code routine.
bool is_usr_with_digit(std::string_view word);

// What the fast path does with a keyword beyond copying it, told once per
// row of the keyword table when it is loaded: REM and LET end the scan at
// their points, DATA makes a DATA line, CONSTANT vanishes, GOTO and GOSUB
// open a jump list, and so do TO and SUB right after GO; after DEF a word
// FNNAME is FN and a function's name; THEN, ELSE, RUN and RESTORE may be
// followed by a line number.
enum class KeywordKind : unsigned char { OTHER, REM, LET, DATA, CONSTANT, JUMP, GO, AFTER_GO, DEF, LINE_JUMP };
KeywordKind keyword_kind_of(std::string_view word);
bool takes_line_number(std::string_view word);

// A row of the label table (columns name and number) and of the variable
// table (columns name and replacement).
struct TableRow {
    StrVal cell[3]; // 1-based columns
};

// The tables (the naming rule is in core/run.hpp); rows are 1-based.
struct Tables {
    int datac = 0; // the next entry of datav to read
    // reserved words
    StrVal KEYWORD_S;
    StrVal KEYWORD_TABLE_S[KEYWORD_CAPACITY + 1];
    int KEYWORD_TABLE_MAX_COUNT = 0, KEYWORD_TABLE_START = 0, KEYWORD_TABLE_COUNT = 0, KEYWORD_TABLE_COUNTER = 0;
    KeywordKind keyword_kind[KEYWORD_CAPACITY + 1] = {};
    // Rows that take a line number after them (GOTO, GOSUB, THEN, ELSE, RUN,
    // RESTORE, LIST, LLIST, DEL, EDIT), and DRAW and PLAY: told once per row.
    bool line_number_keyword[KEYWORD_CAPACITY + 1] = {};
    bool draw_play_keyword[KEYWORD_CAPACITY + 1] = {};
    StrVal ILLEGAL_2CH_VARIABLE_S;
    StrVal ILLEGAL_2CH_VARIABLE_TABLE_S[RESERVED_PAIR_CAPACITY + 1];
    int ILLEGAL_2CH_VARIABLE_TABLE_MAX_COUNT = 0, ILLEGAL_2CH_VARIABLE_TABLE_START = 0,
        ILLEGAL_2CH_VARIABLE_TABLE_COUNT = 0, ILLEGAL_2CH_VARIABLE_TABLE_COUNTER = 0;
    // line labels: rows 1 to LABEL_CAPACITY
    TableRow LINE_LABELS_S[LABEL_CAPACITY + 1];
    int LINE_LABEL_MAX_COUNT = 0, LINE_LABEL_START = 0, LINE_LABEL_COUNT = 0, LINE_LABEL_COUNTER = 0;
    int LINE_LABELS_NAME = 0, LINE_LABELS_NUMBER = 0;
    StrVal LN__S;
    // variables and constants: rows 1 to VARIABLE_CAPACITY
    TableRow VARIABLE_NAMES_S[VARIABLE_CAPACITY + 1];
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
    bool constant_row[VARIABLE_CAPACITY + 1] = {};
    // Whether the name of a row begins or ends with a digit (a warning's
    // first test, told once when the row is entered).
    bool digit_edge_row[VARIABLE_CAPACITY + 1] = {};
    // Whether a use of a row writes something else than its replacement as
    // it stands (use_of_row): a computed constant below zero, or a variable
    // that a later #CONSTANT line defined, whose uses from there on are those
    // of the constant's row (moved_to_row).
    bool special_row[VARIABLE_CAPACITY + 1] = {};
    bool negative_row[VARIABLE_CAPACITY + 1] = {};
    unsigned char moved_to_row[VARIABLE_CAPACITY + 1] = {};
    // The line where a row was entered (a variable's first use), and a
    // numeric constant's value.
    long long entered_line_row[VARIABLE_CAPACITY + 1] = {};
    double constant_number_row[VARIABLE_CAPACITY + 1] = {};
};
extern Tables tables;

void PREPARE_LINE_NUMBER();
void line_number_text(); // its work, on both paths
void GET_NEW_2CH_VARIABLE();
void new_2ch_name(); // its work on the fast path

// The replacement text (column 2) of a row.
inline StrVal& replacement(int row) { return tables.VARIABLE_NAMES_S[row].cell[tables.VARIABLE_NAMES_2CH]; }

// The first five statements of both entry paths (177-181 in a quoted string,
// 378-382 in a statement; `first` is 177 or 378): the count raised, the limit
// tested ("Too many variables" stops the run), the word stored as the name,
// "Pending". The caller tells the cross-reference (xref_name_entered).
void enter_row(int first, const StrVal& word);

// The row a use of `row` stands for (moved_to_row), and the text it writes
// after `before` (the output line so far): a computed constant below zero is
// written in parentheses after "^", "*", "/", "+" or "-" (blanks between them
// passed over). Only for rows of special_row.
const StrVal& use_of_row(int& row, std::string_view before);

// The last row entered, taken out again (a definition that defines nothing).
void remove_last_row();

void reset_tables();

} // namespace vpx
