// Run state of the two-pass driver, the switches and the per-line state.
#pragma once

#include <string>

#include "runtime/strval.hpp"

namespace vpx {

inline constexpr int TRUE = 1;
inline constexpr int FALSE = 0;

// run state; the counts are 64 bits wide, so that no source can overflow them
extern int PASS;
extern long long LINE_NUMBER;
extern long long LINE_COUNT;
extern long long ERRORS;
extern long long WARNINGS;
extern int I_EOF;
extern int I_LINE_LENGTH;

// switches of the command line
extern int OUTPUT_LISTING;
extern int OUTPUT_XREF;
extern unsigned char quiet;
extern std::string fileoutname;
extern bool output_named; // an argument beginning with "-o" was given
extern std::string disk_image_name; // the RS-DOS disk image of "-dIMAGE"
extern bool disk_named;             // an argument beginning with "-d" was given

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


// One whole run, as the process entry makes it: returns the exit status.
// console_fd is where standard output goes (-1 discards it).
int run_volpex(int argc, const char* const* argv, int console_fd = 1);

void reset_driver();
// Every piece of run state of every subsystem, as a fresh process has it.
void reset_all();

} // namespace vpx
