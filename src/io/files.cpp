// The files of a run as one. No user file is ever lost and no failure passes
// as success: the source (source.cpp) is read the same in both passes, the
// output (output.cpp) replaces the old one in one step, the trace file
// (trace_file.cpp) is made only on demand; the refusals are in
// refusals.cpp, the replacement of a file in replace.cpp. Here: the
// process made ready, the identities the files share, and the reset.
#include "io/files.hpp"

#include "io/replace.hpp"
#include "io/run_files.hpp"
#include "platform/platform.hpp"

namespace vpx {

RunFiles& run_files() {
    static RunFiles files;
    return files;
}

void guard_file(Guarded which, bool existed, const FileStat& file, int folder, const std::string& name) {
    RunFiles::Guard& g = run_files().guarded[static_cast<int>(which)];
    g.set = sys::fstat(folder, &g.folder) == 0 || existed;
    g.existed = existed;
    g.file = file;
    g.name = name;
}

bool is_guarded_file(Guarded which, const FileStat& st) {
    const RunFiles::Guard& g = run_files().guarded[static_cast<int>(which)];
    return g.set && g.existed && same_file(st, g.file);
}

bool is_new_guarded_at(Guarded which, const FileStat& folder, const std::string& name) {
    const RunFiles::Guard& g = run_files().guarded[static_cast<int>(which)];
    return g.set && !g.existed && same_name(name, g.name) && same_file(folder, g.folder);
}

void prepare_process() { prepare_standard_files(); }

void reset_files() {
    reset_source();
    reset_output();
    reset_trace_file();
    run_files() = RunFiles {};
}

} // namespace vpx
