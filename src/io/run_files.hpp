// Inside the file layer only (source.cpp, output.cpp, trace_file.cpp,
// files.cpp): what the source, the output and the trace file know of each
// other, and the steps one of them takes for another.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace vpx {

// Each file's identity as it stood at start, for the checks that no two
// files of the run are one file.
struct RunFiles {
    const char* source_name = ""; // as the command line names it
    FileStat source {};           // taken when the source was opened
    bool output_existed = false;  // an old output stood at the output's name
    FileStat output {};           // that old output (when it existed)
    struct Guard {                // the disk image and the cassette file (guard_file)
        bool set = false;
        bool existed = false;
        FileStat file {};         // an old file
        FileStat folder {};       // the folder of a new one
        std::string name;         // and its name there
    } guarded[2];
};
RunFiles& run_files();

inline void close_fd(int& fd) {
    if (fd >= 0) sys::close(fd);
    fd = -1;
}

// source.cpp: the source read whole into memory and attached to the reader;
// false after a refusal.
bool attach_source();
// output.cpp: what an output written in place keeps in memory dropped
// before pass 2 writes.
void empty_output_for_pass_2();

// Each file's own state set afresh (reset_files).
void reset_source();
void reset_output();
void reset_trace_file();

} // namespace vpx
