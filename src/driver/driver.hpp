// The driver: the command line, the start of a run, the two-pass line loop
// and the files of a run, over every layer below it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/messages.hpp"
#include "core/run.hpp"

namespace vpx {

// The command line of the run, scanned by `parse`.
void parse(int argc, const char* const* argv);

// The source line reader, into IN_LINE_S.
void input(StrVal& line);

// A run without a control line, after its start: pass 1, the keyword
// tables, pass 2 and the summary, each a loop of plain code over the lines.
void run_passes();
// A run stopped in pass 2 under -p: the lines kept so far written, joined,
// as a run without -p has written the lines before its stop.
void packed_lines_at_a_stop();

// One whole run, as the process entry makes it: returns the exit status.
// console_fd is where standard output goes (-1 discards it).
int run_volpex(int argc, const char* const* argv, int console_fd = 1);

// The run of `volpex --import ...`, after the process entry's start: the
// import, then its source translated on memory, as `volpex SOURCE -oOUT`
// translates it, for the import's check of the lines the CoCo would cut;
// returns the exit status, every file finished.
int run_import(int console_fd);

// The checks of the command line and the files, then the source opened and
// the output prepared, in the order of the checks (every check runs before
// a file is created or emptied); false after a refusal, already reported.
bool open_files();
// Every file finished: the output put in place unless the run stopped on a
// file problem, then the disk image and the cassette file (only a whole run
// without errors, whose output is in place, goes onto them), the trace and
// standard output; returns
// the run's exit status. `completed`: the run went to its normal end (no
// fatal stop, no "exit").
int close_all_files(int status, bool completed);

// A translation on memory (driver/memory.cpp): `source` as an editor holds
// it, with the switches of a command line (-l, -x, -q, -s; no files), run
// through the passes with no file opened and no trace. What it hands back:
// the output file's bytes, what the console shows, every message (with the
// column of the text it names), and the labels, variables and constants
// with what each became (a line number, a two-letter name, a value).
enum class NamedKind : unsigned char { LABEL, VARIABLE, CONSTANT };
struct NamedThing {
    NamedKind kind;
    std::string name;
    std::string became;
};
struct MemoryTranslation {
    int status = 0;
    std::string output;
    std::string console;
    std::vector<SourceMessage> messages;
    std::vector<NamedThing> names;
};
MemoryTranslation translate_text(std::string_view source, const std::vector<std::string>& switches = {});
// The source's lines as the reader takes them: LF, CR LF or CR ends each;
// the last line is one too, empty after a final line end.
std::vector<std::string_view> source_lines(std::string_view text);

void reset_driver();
// Every piece of run state of every subsystem, as a fresh process has it.
void reset_all();

} // namespace vpx
