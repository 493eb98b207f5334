// Source scanning: the character reader, words and numbers, quoted strings.
#pragma once

#include "runtime/routine.hpp"
#include "runtime/strval.hpp"
#include "runtime/trace.hpp"

namespace vpx {

// character state
extern int IN_LINE_CHAR_COUNTER;
extern int IN_LINE_CH;
extern StrVal IN_LINE_CH_S;
extern int LAST_CH;

// words and numbers
extern StrVal VLSTRING_S;
extern int IS_NUMBER;
extern int NUMBER_LENGTH;
extern int NUMBER_COUNTER;
extern StrVal NUMBER_CH_S;
extern int NUMBER_CH;

// quoted strings
extern StrVal QSTRING_S;
extern int QSTRING_SKIP_VARIABLE;
extern int QSTRING_CHAR_COUNTER_SAVE;
extern StrVal QSTRING_LAST_CHAR_SAVE_S;
extern int QSTRING_LENGTH;
extern int QSTRING_CONSTANT_LENGTH;

// Called routines; each returns through the routine frame stack.
void GET_IN_LINE_CHAR();
void GET_VLSTRING();
void CHECK_IF_NUMBER();
void GET_QSTRING();

// The work of the scanners on the fast path (scan/fast.cpp): the state each
// routine leaves, without a frame.
void next_char();    // GET_IN_LINE_CHAR
void scan_word();    // GET_VLSTRING
void check_number(); // CHECK_IF_NUMBER
// GET_QSTRING's work on both paths; the routine is it and its RETURN.
void qstring();

// The GOSUBs of the scanners, with the caller's resume point.
inline void call_GET_IN_LINE_CHAR(int resume) { call(resume, GET_IN_LINE_CHAR, next_char); }
inline void call_GET_VLSTRING(int resume) { call(resume, GET_VLSTRING, scan_word); }
inline void call_CHECK_IF_NUMBER(int resume) { call(resume, CHECK_IF_NUMBER, check_number); }
inline void call_GET_QSTRING(int resume) { call(resume, GET_QSTRING, qstring); }

void reset_scan();

// Character codes the scanners test.
inline constexpr int ASC_TAB = 9;
inline constexpr int ASC_BLANK = 32;
inline constexpr int ASC_DOUBLE_QUOTE = 34;
inline constexpr int ASC_POUND = 35;
inline constexpr int ASC_DOLLAR = 36;
inline constexpr int ASC_AMPERSAND = 38;
inline constexpr int ASC_SINGLE_QUOTE = 39;
inline constexpr int ASC_PLUS = 43;
inline constexpr int ASC_MINUS = 45;
inline constexpr int ASC_PERIOD = 46;
inline constexpr int ASC_COLON = 58;
inline constexpr int ASC_SEMICOLON = 59;
inline constexpr int ASC_EQUALS = 61;
inline constexpr int ASC_UNDERSCORE = 95;
inline constexpr int ASC_TILDE = 126;
inline constexpr int ASC_CASE_OFFSET = 32;

constexpr bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

} // namespace vpx
