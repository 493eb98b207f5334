// The run state that every layer of the translator reads: the pass and the
// line, the counts, the switches of the command line and the per-line state.
//
// The state of each layer is one struct with one instance (run, line,
// options here; scan, tables, translation, trace, frames in their layers),
// and a reset is an assignment of a fresh struct, so that no member can be
// missed. The naming rule: the translator's own variables keep their design
// names, upper case ("run.LINE_NUMBER", "line.IN_LINE_S", a "$" spelled "_S");
// everything else has a plain lower-case name: the runtime's items (the
// command line's quiet and fileoutname, the trace switches, the routine frame
// stack) and what volpex adds to them (output_named, disk_image_name, ...).
#pragma once

#include <memory>
#include <string>

#include "core/strval.hpp"
#include "io/stop.hpp"

namespace vpx {

// A layer's state made anew in its place, as a fresh process has it (a large
// struct is not built beside it first). A small one is simply assigned: x = {}.
template <class State>
void renew(State& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}

inline constexpr int TRUE = 1;
inline constexpr int FALSE = 0;

// The run; the counts are 64 bits wide, so that no source can overflow them.
struct RunState {
    int PASS = 1;
    long long LINE_NUMBER = 1;
    long long LINE_COUNT = 0;
    long long ERRORS = 0;
    long long WARNINGS = 0;
    int I_EOF = 0;
    int I_LINE_LENGTH = 0;
    // the listing and cross-reference switches: "-l", "-x" and the directives
    int OUTPUT_LISTING = FALSE;
    int OUTPUT_XREF = FALSE;
    int status = 0; // the exit status of a run that goes to its normal end
};
extern RunState run;

// The command line.
// The BASIC a program is written for, each level with the keywords of those
// below it: Color BASIC, Extended, Disk Extended and Super Extended Color
// BASIC (the CoCo 3's).
enum class BasicLevel : unsigned char { COLOR, EXTENDED, DISK, SUPER };

struct Options {
    unsigned char quiet = 0;
    std::string fileoutname;
    bool output_named = false;   // an argument beginning with "-o" was given
    std::string disk_image_name; // the RS-DOS disk image of "-dIMAGE"
    std::string disk_program_name; // the name after its comma, "-dIMAGE,NAME": the program's on the disk
    bool disk_named = false;     // an argument beginning with "-d" was given
    std::string tape_file_name;  // the cassette file of "-cTAPE"
    std::string tape_program_name; // the name after its comma, "-cTAPE,NAME": the program's on the tape
    bool tape_named = false;     // an argument beginning with "-c" was given
    bool ascii = false;          // "-a": the disk image and the tape get the program as ASCII text, not tokenized
    bool strict = false;         // "-s": a warning fails the run as an error does
    bool pack = false;           // "-p": every line packed, comments dropped, lines joined where nothing jumps
    bool remarks = false;        // "-r": the text of REM and ' comments kept in the output
    bool editor = false;         // "-e": the messages about source lines in the editors' form
    bool listing = false;        // "-l": each pass starts with the listing on (a directive may turn it off)
    bool xref = false;           // "-x": each pass starts with the cross-reference on (the same)
    BasicLevel target = BasicLevel::SUPER; // "-bLEVEL": the keywords of the levels above it are names
    bool target_named = false;   // a -bLEVEL switch was given
    const char* unknown_switch = nullptr; // the first argument after the source that is no switch
    int arg_count = 0;
    const char* const* arg_vector = nullptr;
};
extern Options options;
// At the start of each pass, -l and -x turn the listing and the
// cross-reference on; without them each stays as it was (off at the run's
// start, as the directives of pass 1 left it in pass 2).
inline void switches_from_command_line() {
    if (options.listing) run.OUTPUT_LISTING = TRUE;
    if (options.xref) run.OUTPUT_XREF = TRUE;
}

// The line being translated.
struct LineState {
    StrVal IN_LINE_S;
    StrVal OUTPUT_STRING_S;
    int DEF_CONSTANT = FALSE;
    int DATA_LINE = FALSE;
    int VLSTRING_COUNT = 0;
};
extern LineState line;
// A new line read: no definition, no DATA statement, no word taken yet.
inline void line_begins() {
    line.DEF_CONSTANT = FALSE;
    line.DATA_LINE = FALSE;
    line.VLSTRING_COUNT = 0;
}

// The most lines a source may have; lowered only by tests.
extern long long max_lines;

// Why a file that a whole run puts the program into (the disk image, the
// cassette file) is left as it was after this run: the end of
// "IMAGE left unchanged: ...", or nullptr when it is written.
inline const char* why_left_unchanged(int status, bool completed) {
    if (!completed) return "the run was cut short";
    if (status == STATUS_FAILED && run.ERRORS == 0) return "the translation has warnings, and -s is given";
    if (status == STATUS_FAILED) return "the translation has errors";
    if (status != STATUS_OK) return "the output file was not written";
    return nullptr;
}

} // namespace vpx
