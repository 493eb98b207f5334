// The files of a run as one. No user file is ever lost and no failure passes
// as success: the source (source.cpp) is read the same in both passes, the
// output (output.cpp) replaces the old one in one step, the trace file
// (trace_file.cpp) is made only on demand; the refusals are in
// refusals.cpp, the replacement of a file in replace.cpp. Here: the
// process made ready, the identities the files share, and the reset.
#include "io/files.hpp"

#include "io/run_files.hpp"
#include "platform/platform.hpp"

namespace vpx {

RunFiles& run_files() {
    static RunFiles files;
    return files;
}

void prepare_process() { prepare_standard_files(); }

void reset_files() {
    reset_source();
    reset_output();
    reset_trace_file();
    run_files() = RunFiles {};
}

} // namespace vpx
