// Source scanning: the character reader, words and numbers, quoted strings.
#pragma once

#include "trace/routine.hpp"
#include "core/chars.hpp"
#include "core/strval.hpp"
#include "trace/trace.hpp"

namespace vpx {

// The scanners' state (the naming rule is in core/run.hpp).
struct ScanState {
    // characters
    int IN_LINE_CHAR_COUNTER = 0;
    int IN_LINE_CH = 0;
    StrVal IN_LINE_CH_S;
    int LAST_CH = ASC_TILDE;
    // words and numbers
    StrVal VLSTRING_S;
    int IS_NUMBER = 0;
    int NUMBER_LENGTH = 0;
    int NUMBER_COUNTER = 0;
    StrVal NUMBER_CH_S;
    int NUMBER_CH = 0;
    // quoted strings
    StrVal QSTRING_S;
    int QSTRING_SKIP_VARIABLE = 0;
    int QSTRING_CHAR_COUNTER_SAVE = 0;
    StrVal QSTRING_LAST_CHAR_SAVE_S;
    int QSTRING_LENGTH = 0;
    int QSTRING_CONSTANT_LENGTH = 0;
};
extern ScanState scan;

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

} // namespace vpx
