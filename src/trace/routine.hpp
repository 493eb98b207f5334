// Calling a routine on the routine frame stack.
#pragma once

#include "trace/frames.hpp"

namespace vpx {

// GOSUB: push the call frame with the caller's resume point and run the
// routine, which ends with its own RETURN (do_return).
inline void gosub(int resume, void (*routine)()) {
    push_call(resume);
    routine();
}

// A GOSUB of the literal path; the fast path runs the routine's work, which
// leaves the same state without a frame.
inline void call(int resume, void (*routine)(), void (*work)()) {
    if (trace.literal_path) gosub(resume, routine);
    else work();
}

} // namespace vpx
