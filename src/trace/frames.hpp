// The routine frame stack: calls, returns and counting loops of the
// translator's routines run on it, and the `debug` trace shows it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trace/trace.hpp" // the `debug` switch, which shows every return

namespace vpx {

inline constexpr int CALL_MARKER = -1;
inline constexpr int LOOP_MARKER = 132;
inline constexpr std::size_t FRAME_SLOTS = 10003; // the first size; the stack grows past it

struct Frame {
    std::int16_t marker;
    std::int16_t resume;
};

// A slot holds its frame in one byte: the kind (0 for a slot never used, 1 a
// call frame, 2 a loop frame) in the top two bits and the resume point (0 to
// 33) below them, so that the frames which the line flow leaves behind cost
// a byte each. The byte is an enumeration, not a character type, so that a
// store into a slot is known not to change any other variable.
enum class PackedFrame : std::uint8_t {};
using FrameKind = std::uint8_t;
inline constexpr FrameKind CALL_FRAME = 1 << 6;
inline constexpr FrameKind LOOP_FRAME = 2 << 6;
inline constexpr PackedFrame pack_frame(FrameKind kind, int resume) {
    return static_cast<PackedFrame>(kind | static_cast<FrameKind>(resume));
}
inline constexpr int resume_of(PackedFrame f) { return static_cast<int>(f) & 0x3F; }
inline constexpr int kind_of(PackedFrame f) { return static_cast<int>(f) & 0xC0; }
inline constexpr bool is_call_frame(PackedFrame f) { return kind_of(f) == CALL_FRAME; }

// The stack itself: slots 1..capacity, slot 0 unused.
struct FrameStack {
    PackedFrame* slot;
    std::size_t capacity;
    std::size_t depth;
};
extern FrameStack frames;

std::size_t frame_depth();
Frame frame_slot(std::size_t slot); // 1-based; a slot never used reads (0, 0)

[[gnu::cold, gnu::noinline]] void grow_frames();
inline void push_frame(FrameKind kind, int resume) {
    if (frames.depth == frames.capacity) [[unlikely]] grow_frames();
    frames.slot[++frames.depth] = pack_frame(kind, resume);
}
inline void push_call(int resume) { push_frame(CALL_FRAME, resume); }
inline void push_loop(int resume) { push_frame(LOOP_FRAME, resume); }

// The return algorithm: writes the `debug` lines, removes frames down to the
// nearest call frame and yields its resume point. On a stack without a call
// frame it prints its report and stops the run.
[[gnu::noinline]] int do_return_slow();
inline int do_return() {
    // Without `debug`, a call frame on top is simply removed.
    if (!trace.debug && frames.depth > 0 && is_call_frame(frames.slot[frames.depth])) [[likely]]
        return resume_of(frames.slot[frames.depth--]);
    return do_return_slow();
}
// NEXT: the top frame must be a loop frame; yields its resume point.
[[gnu::cold, gnu::noinline]] int do_next_slow();
inline int do_next() {
    if (frames.depth > 0 && !is_call_frame(frames.slot[frames.depth])) [[likely]]
        return resume_of(frames.slot[frames.depth]);
    return do_next_slow();
}
// Loop end: the top frame goes.
inline void loop_end() { --frames.depth; }

void reset_frames();

} // namespace vpx
