// The routine frame stack: calls, returns and counting loops of the
// translator's routines run on it, and the `debug` trace shows it.
#pragma once

#include <cstdint>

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

int frame_depth();
Frame frame_slot(int slot); // 1-based; a slot never used reads (0, 0)

void push_call(int resume);
void push_loop(int resume);
// The return algorithm: writes the `debug` lines, removes frames down to the
// nearest call frame and yields its resume point. On a stack without a call
// frame it prints its report and stops the run.
int do_return();
// NEXT: the top frame must be a loop frame; yields its resume point.
int do_next(int after_loop);
// Loop end: the top frame goes; yields the resume point after the loop.
int loop_end();

void reset_frames();

} // namespace vpx
