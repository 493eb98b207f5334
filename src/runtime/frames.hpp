// The routine frame stack: calls, returns and counting loops of the
// translator's routines run on it, and the `debug` trace shows it.
#pragma once

#include <cstdint>

#include "runtime/trace.hpp" // the `debug` switch, which shows every return

namespace vpx {

inline constexpr int CALL_MARKER = -1;
inline constexpr int LOOP_MARKER = 132;
inline constexpr int FRAME_SLOTS = 10003; // the first size; the stack grows past it

struct Frame {
    std::int16_t marker;
    std::int16_t resume;
};

extern int switcher; // the resume point at which execution goes on
extern int back;     // the resume point after the loop that a NEXT closes
extern int forvar;   // the marker a NEXT looks for

// The stack itself: slots 1..capacity, slot 0 unused.
struct FrameStack {
    Frame* slot;
    int capacity;
    int depth;
};
extern FrameStack frames;

int frame_depth();
Frame frame_slot(int slot); // 1-based; a slot never used reads (0, 0)

void grow_frames();
inline void push_frame(int marker, int resume) {
    if (frames.depth == frames.capacity) [[unlikely]] grow_frames();
    frames.slot[++frames.depth] = Frame{static_cast<std::int16_t>(marker), static_cast<std::int16_t>(resume)};
}
inline void push_call(int resume) { push_frame(CALL_MARKER, resume); }
inline void push_loop(int resume) { push_frame(LOOP_MARKER, resume); }

// The return algorithm: writes the `debug` lines, removes frames down to the
// nearest call frame and yields its resume point. On a stack without a call
// frame it prints its report and stops the run.
int do_return_slow();
inline int do_return() {
    // Without `debug`, a call frame on top is simply removed.
    if (!debug && frames.depth > 0 && frames.slot[frames.depth].marker < 0) [[likely]] {
        switcher = frames.slot[frames.depth--].resume;
        return switcher;
    }
    return do_return_slow();
}
// NEXT: the top frame must be a loop frame; yields its resume point.
int do_next_slow(int after_loop);
inline int do_next(int after_loop) {
    forvar = LOOP_MARKER;
    back = after_loop;
    if (frames.depth > 0 && frames.slot[frames.depth].marker >= 0) [[likely]] {
        switcher = frames.slot[frames.depth].resume;
        return switcher;
    }
    return do_next_slow(after_loop);
}
// Loop end: the top frame goes; yields the resume point after the loop.
inline int loop_end() {
    --frames.depth;
    switcher = back;
    return switcher;
}

void reset_frames();

} // namespace vpx
