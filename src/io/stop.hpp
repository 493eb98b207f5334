// Ending a run from wherever the translator stands: a fatal stop unwinds to
// the entry of the run, which flushes and closes every open file.
#pragma once

namespace vpx {

inline constexpr int STATUS_OK = 0;
inline constexpr int STATUS_FAILED = 1;   // errors counted, or a fatal stop
inline constexpr int STATUS_USAGE = 2;    // command line or file problem

struct RunStop {
    int status;
};

[[noreturn]] inline void fatal_stop() { throw RunStop{STATUS_FAILED}; }
[[noreturn]] inline void stop_run(int status) { throw RunStop{status}; }

} // namespace vpx
