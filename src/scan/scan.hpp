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


// GET_QSTRING's work on both paths; the routine is it and its RETURN.
void qstring();
// The line translator's string copy on its cursor: copy_string (cursor.hpp).

// The statement machine's GOSUBs of the scanners, with the caller's resume
// point (the line translator scans on its cursor: cursor.hpp, copy_string).
inline void call_GET_IN_LINE_CHAR(int resume) { gosub(resume, GET_IN_LINE_CHAR); }
inline void call_GET_VLSTRING(int resume) { gosub(resume, GET_VLSTRING); }
inline void call_CHECK_IF_NUMBER(int resume) { gosub(resume, CHECK_IF_NUMBER); }
inline void call_GET_QSTRING(int resume) { gosub(resume, GET_QSTRING); }

// A new line: the character state at its start (nothing read, the tilde
// before it), and its warning of a byte over 127 not said yet.
void scan_begin_line();

void reset_scan();

} // namespace vpx
