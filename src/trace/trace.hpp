// The execution trace "bug.bas": switches, the statement hook and the
// character, word, read and output hooks.
#pragma once

#include <string_view>

#include "core/strval.hpp"

namespace vpx {

// The trace's switches (the naming rule is in core/run.hpp).
struct TraceSwitches {
    // The four switches; set to 1 only by the control lines of pass 2.
    unsigned char label = 0;
    unsigned char tron = 0;
    unsigned char echo = 0;
    unsigned char debug = 0;
    // label or tron: the statement, character and word hooks write.
    bool lines = false;
    // The path of the run, chosen once before pass 1. The literal path runs
    // the statement machine, statement by statement on the routine frame
    // stack, as the trace shows it; it is taken when the source holds a line
    // that could be a control line. Otherwise the passes run (run_passes),
    // plain code with the line translator that keeps no frame stack and no
    // trace state, and gives the same console, files and status.
    bool literal_path = false;
};
extern TraceSwitches trace;

// Set by the tests that run both paths side by side: take the literal path
// even for a source without control lines.
extern bool always_literal;

void trace_statement(int number);

// Every step of the translator announces its statement here.
inline void ST(int number) {
    if (trace.lines) [[unlikely]] trace_statement(number);
}

void character_hook(const StrVal& ch);   // after statement 94
void word_hook(const StrVal& word);      // after statement 135
// A line that reads exactly "tron", "label", "debug", "echo" or "exit".
bool is_control_line(std::string_view text);
void read_hook(const StrVal& line, long long line_number, int pass); // statement 269
void output_hook(std::string_view line); // statement 507, after the write

void reset_trace();

} // namespace vpx
