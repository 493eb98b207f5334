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
inline constexpr int DATAV_SIZE = 189;
extern const char* const datav[DATAV_SIZE];
extern int datac;
// Whether a word (in upper case) is a keyword of two or more letters, such as
// GOTO, TO or MID$; the one-letter A, B, G and R and "?" are not.
// A lookup of its own, usable before the keyword table is loaded: no
// statement, no frame.
bool is_multi_letter_keyword(std::string_view word);
extern StrVal KEYWORD_S;
extern StrVal KEYWORD_TABLE_S[KEYWORD_CAPACITY + 1];
extern int KEYWORD_TABLE_MAX_COUNT, KEYWORD_TABLE_START, KEYWORD_TABLE_COUNT, KEYWORD_TABLE_COUNTER;
extern StrVal ILLEGAL_2CH_VARIABLE_S;
extern StrVal ILLEGAL_2CH_VARIABLE_TABLE_S[RESERVED_PAIR_CAPACITY + 1];
extern int ILLEGAL_2CH_VARIABLE_TABLE_MAX_COUNT, ILLEGAL_2CH_VARIABLE_TABLE_START,
    ILLEGAL_2CH_VARIABLE_TABLE_COUNT, ILLEGAL_2CH_VARIABLE_TABLE_COUNTER;

// line label table: rows 1 to LABEL_CAPACITY, columns name and number
struct TableRow {
    StrVal cell[3]; // 1-based columns
};
extern TableRow LINE_LABELS_S[LABEL_CAPACITY + 1];
extern int LINE_LABEL_MAX_COUNT, LINE_LABEL_START, LINE_LABEL_COUNT, LINE_LABEL_COUNTER;
extern int LINE_LABELS_NAME, LINE_LABELS_NUMBER;
extern StrVal LN__S;
void PREPARE_LINE_NUMBER();
void line_number_text(); // its work, on both paths

// variable and constant table: rows 1 to VARIABLE_CAPACITY, columns name and replacement
extern TableRow VARIABLE_NAMES_S[VARIABLE_CAPACITY + 1];
extern int VARIABLE_NAMES_MAX_COUNT, VARIABLE_NAMES_START, VARIABLE_NAMES_COUNT, VARIABLE_NAMES_COUNTER;
extern int VARIABLE_NAMES_NAME, VARIABLE_NAMES_2CH;
extern int HIGH_2CH_VARIABLE, LOW_2CH_VARIABLE;
extern StrVal NEW_2CH_VARIABLE_S;
extern StrVal CONSTANT_NAME_S;
extern int CONSTANT_INDEX;
// Whether a row of the variable table was entered on a #CONSTANT line (a
// constant) rather than as a variable with a two-letter name.
extern bool constant_row[VARIABLE_CAPACITY + 1];
void GET_NEW_2CH_VARIABLE();
void new_2ch_name(); // its work on the fast path

// The replacement text (column 2) of a row.
inline StrVal& replacement(int row) { return VARIABLE_NAMES_S[row].cell[VARIABLE_NAMES_2CH]; }

// The first five statements of both entry paths (177-181 in a quoted string,
// 378-382 in a statement; `first` is 177 or 378): the count raised, the limit
// tested ("Too many variables" stops the run), the word stored as the name,
// "Pending". The caller tells the cross-reference (xref_name_entered).
void enter_row(int first, const StrVal& word);

void reset_tables();

} // namespace vpx
