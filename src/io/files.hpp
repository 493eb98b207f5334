// The files of a run: the source, read once into memory for both passes;
// the output, written beside the old one and put in its place at the end; the trace file
// "bug.bas", opened only when a control line asks for a trace. Their
// problems are said by refuse() (io/refusals.hpp); the replacement of a file
// in one step is io/replace.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include "io/refusals.hpp"
#include "platform/platform.hpp"

namespace vpx {

inline constexpr const char* TRACE_FILE = "bug.bas";

// Whether a file is the source; the output as it stood at start (when it
// existed); whether a new output is to be made as `name` in the folder
// `folder` (when no output existed).
bool is_source_file(const FileStat& st);
bool is_old_output(const FileStat& st);
bool is_new_output_at(const FileStat& folder, const std::string& name);

// The start of a run, in the driver's order (every check runs before a file
// is created or emptied, so that a refused run changes nothing); each false
// after a refusal, already reported. The source opened; the source is not
// the trace file; the output checked and prepared (`path` as the command
// line names it, kept for the messages); when a later check refuses the run,
// the output is abandoned; then the source is read whole and attached to the
// reader, and the new output made.
// A source that cannot be opened is followed by the usage line `usage`.
bool open_source(const char* source, Refusal usage = Refusal::USAGE);
bool source_is_not_trace();
bool prepare_output(const std::string& path);
void abandon_output();
bool start_reading_and_writing();
// A source held in memory (an editor's text, named `name` in the
// messages), copied and attached to the reader as a file's would be, with
// no file opened; false after a refusal (not a text file, no memory).
bool attach_source_text(std::string_view text, const char* name);
// The source as it lies in memory once read (past a byte-order mark), for a
// look at the whole of it before its lines are read.
std::string_view source_in_memory();
// The new output of a run that ends without one: nothing put in place, and
// an old output left as it was.
void discard_output();
// The disk image and the cassette file of the run, as their checks found
// them at start: an old file by itself, a new one by its folder and its name
// there. No other file of the run may be either: the trace file is checked
// against both, the cassette file against the image.
enum class Guarded { IMAGE, TAPE };
void guard_file(Guarded which, bool existed, const FileStat& file, int folder, const std::string& name);
bool is_guarded_file(Guarded which, const FileStat& st);
bool is_new_guarded_at(Guarded which, const FileStat& folder, const std::string& name);

// The program as the output file holds it, kept for the disk image and the
// cassette file. keep_program, before anything is written: its first
// `limit` bytes are kept (the largest limit asked for wins). kept_program:
// what was kept, with every CR LF made a CR as the CoCo ends the lines of an
// ASCII file; false when the program passed `limit` bytes.
void keep_program(std::size_t limit);
bool kept_program(std::size_t limit, std::string& text);
// What the end of a run puts into such a file (`path` as the command line
// names it), which its checks at start prepared when `prepared`:
// Kept::NOTHING when they did not, or when `unchanged` says why the run
// leaves the file as it was (nullptr when it is written), after "PATH left
// unchanged: UNCHANGED"; else the program in `text` as kept_program gives it,
// Kept::WHOLE, or Kept::CUT when it passed `limit` bytes.
enum class Kept { NOTHING, WHOLE, CUT };
Kept program_to_put(bool prepared, const char* path, const char* unchanged, std::size_t limit, std::string& text);
// A line written packed to fit the 249 characters LOAD reads of a line of
// text (`written`, without its line end), and the line as translated: the
// tokenized program, which has no such limit, holds the line as translated.
void line_packed_to_load(std::string_view written, std::string_view translated);
// A kept program's text (lines ending in CR) with each such line as translated.
std::string text_to_tokenize(const std::string& text);

// Standard descriptors closed at start are opened on /dev/null, so that no
// file of the run is opened on one of them; a closed pipe is an error, not a
// signal. The process entry calls this before anything else.
void prepare_process();

// For --import: a source that `is_taken` takes (a tokenized program, a disk
// image, a tape, by their bytes) is read whole, and not refused as no text.
void accept_binary_source(bool (*is_taken)(std::string_view bytes));

// The whole source looked at in memory before pass 1, before anything is
// created: false (refused) when it holds a NUL byte, which no text file does.
// It tells whether the source may hold a control line (see
// may_hold_control_line), which source_may_hold_control_line answers after.
bool scan_source();
bool source_may_hold_control_line();

// The source between the passes: checked for a change, read again from its
// first line in memory. What an output written in place holds is dropped here.
void rewind_source();
// The source at the end of pass 2: checked for a change.
void check_source_at_end();
void close_source();

// A read of the source failed: reported, and the run stops with status 2.
[[noreturn]] void source_read_failed(int reason);

// The trace file, when a control line first switches a trace on: opened,
// checked and emptied, or left alone. nullptr when it is open, else why not.
const char* open_trace_file();

// The end of a run, in the driver's order; each returns the run's exit
// status. The source closed and the output put in place unless the run
// stopped on a file problem (status 2); then the trace closed and standard
// output checked; write errors are reported (status 2).
int finish_output(int status);
int finish_trace_and_console(int status);
// The most bytes read from a source that is not a regular file.
inline constexpr std::size_t STREAM_SOURCE_LIMIT = std::size_t{64} << 20;
// The most bytes read from a source that is a regular file.
inline constexpr std::size_t REGULAR_SOURCE_LIMIT = std::size_t{1} << 30;

void reset_files();

} // namespace vpx
