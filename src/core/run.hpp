// The run state that every layer of the translator reads: the pass and the
// line, the counts, the switches of the command line and the per-line state.
#pragma once

#include <string>

#include "core/strval.hpp"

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
// The command line of the run.
extern int arg_count;
extern const char* const* arg_vector;

// The most lines a source may have; lowered only by tests.
extern long long max_lines;

// per-line state
extern StrVal IN_LINE_S;
extern StrVal OUTPUT_STRING_S;
extern int DEF_CONSTANT;
extern int DATA_LINE;
extern int VLSTRING_COUNT;

} // namespace vpx
