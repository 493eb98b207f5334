// The files of a run: the source, read the same in both passes; the output,
// written beside the old one and put in its place at the end; the trace file
// "bug.bas", opened only when a control line asks for a trace.
#pragma once

#include <cstddef>

namespace vpx {

// The checks of the command line and the files, then the source opened and
// the output prepared; false after a refusal, already reported.
bool open_files();

// Standard descriptors closed at start are opened on /dev/null, so that no
// file of the run is opened on one of them; a closed pipe is an error, not a
// signal. The process entry calls this before anything else.
void prepare_process();

// The source between the passes: checked for a change, read again from its
// first line. An output written in place is emptied here.
void rewind_source();
// The source at the end of pass 2: checked for a change.
void check_source_at_end();
void close_source();

// A read of the source failed: reported, and the run stops with status 2.
[[noreturn]] void source_read_failed(int reason);

// The trace file, when a control line first switches a trace on: opened,
// checked and emptied, or left alone with a message. True when it is open.
bool open_trace_file();

// Every file finished: the output put in place unless the run stopped on a
// file problem (status 2), the trace closed, write errors reported (status
// 2), standard output checked. Returns the run's exit status.
int close_all_files(int status);

// The most lines a source may have; lowered only by tests.
extern long long max_lines;
// The most bytes read from a source that is not a regular file.
inline constexpr std::size_t STREAM_SOURCE_LIMIT = std::size_t{64} << 20;

void reset_files();

} // namespace vpx
