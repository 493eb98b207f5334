// Source scanning: the character reader, words and numbers, quoted strings.
#pragma once

#include "core/chars.hpp"
#include "core/strval.hpp"
#include "scan/cursor.hpp"
#include "scan/state.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"

namespace vpx {

// Called routines; each returns through the routine frame stack.
void GET_IN_LINE_CHAR();
void GET_VLSTRING();
void CHECK_IF_NUMBER();
void GET_QSTRING();

// The same work on the globals, as the routines leave them.
void next_char(); // GET_IN_LINE_CHAR
void scan_word(); // GET_VLSTRING
// The word scan over a cursor, out of line (take_word), for the rarer words.
bool take_word_apart(Cursor& c);
// GET_QSTRING's work on both paths; the routine is it and its RETURN.
void qstring();

// The GOSUBs of the scanners, with the caller's resume point. Only the
// literal path tests a word by CHECK_IF_NUMBER: the fast path's word scan
// makes the test itself.
inline void call_GET_IN_LINE_CHAR(int resume) { call(resume, GET_IN_LINE_CHAR, next_char); }
inline void call_GET_VLSTRING(int resume) { call(resume, GET_VLSTRING, scan_word); }
inline void call_CHECK_IF_NUMBER(int resume) { gosub(resume, CHECK_IF_NUMBER); }
inline void call_GET_QSTRING(int resume) { call(resume, GET_QSTRING, qstring); }

// A new line: the character state at its start (nothing read, the tilde
// before it), and its warning of a byte over 127 not said yet.
void scan_begin_line();

void reset_scan();

} // namespace vpx
