// Run state of the two-pass driver, the switches and the per-line state.
#pragma once

#include <string>

#include "runtime/strval.hpp"

namespace vpx {

inline constexpr int TRUE = 1;
inline constexpr int FALSE = 0;

// run state
extern int PASS;
extern int LINE_NUMBER;
extern int LINE_COUNT;
extern int ERRORS;
extern int WARNINGS;
extern int I_EOF;
extern int I_LINE_LENGTH;

// switches of the command line
extern int OUTPUT_LISTING;
extern int OUTPUT_XREF;
extern unsigned char quiet;
extern std::string fileoutname;

// per-line state
extern StrVal IN_LINE_S;
extern StrVal OUTPUT_STRING_S;
extern int DEF_CONSTANT;
extern int DATA_LINE;
extern int VLSTRING_COUNT;

// The command line of the run, scanned by `parse`.
void parse(int argc, const char* const* argv);
extern int arg_count;
extern const char* const* arg_vector;

// The source line reader.
extern int intch;
extern unsigned char eof;
void input(StrVal& line);
extern long input_length; // characters of the text last read, before any cut
inline constexpr long LINE_LIMIT = 256;

// Files of the run: checks and opening (statements 587 and 589), the trace
// file, and closing at every end.
bool open_files(); // false after a usage or file problem, already reported
void rewind_source();
void close_source();
// Closes every file; a write that failed is reported and makes the status 2.
int close_all_files(int status);

// One whole run, as the process entry makes it: returns the exit status.
// console_fd is where standard output goes (-1 discards it).
int run_volpex(int argc, const char* const* argv, int console_fd = 1);

void reset_driver();
// Every piece of run state of every subsystem, as a fresh process has it.
void reset_all();

} // namespace vpx
