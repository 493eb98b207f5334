#include "runtime/frames.hpp"

#include <vector>

#include "runtime/console.hpp"
#include "runtime/stop.hpp"
#include "runtime/trace.hpp"

namespace vpx {

int switcher = 0;
int back = 0;
int forvar = 0;

namespace {
// Slot 0 is unused so that slot numbers are 1-based.
std::vector<Frame> slots(FRAME_SLOTS + 1, Frame{0, 0});
int depth = 0;

void push(int marker, int resume) {
    const auto at = static_cast<std::size_t>(depth + 1);
    if (at >= slots.size()) slots.resize(slots.size() * 2, Frame{0, 0});
    slots[at] = Frame{static_cast<std::int16_t>(marker), static_cast<std::int16_t>(resume)};
    ++depth;
}

void debug_line(int d, int resume) {
    bug().put('\n');
    bug().number(d);
    bug().write("   ");
    bug().number(resume);
}
} // namespace

int frame_depth() { return depth; }

Frame frame_slot(int slot) {
    if (slot < 1 || static_cast<std::size_t>(slot) >= slots.size()) return Frame{0, 0};
    return slots[static_cast<std::size_t>(slot)];
}

void push_call(int resume) { push(CALL_MARKER, resume); }
void push_loop(int resume) { push(LOOP_MARKER, resume); }

int do_return() {
    if (debug) debug_line(depth, frame_slot(depth + 1).resume);
    if (depth == 0) {
        for (int i = 1; i <= 20; ++i) console().printf("\n%d", frame_slot(i).resume);
        (void)error("return without gosub===");
        fatal_stop();
    }
    Frame removed;
    do {
        removed = slots[static_cast<std::size_t>(depth)];
        --depth;
    } while (removed.marker >= 0 && depth > 0);
    if (debug) debug_line(depth, removed.resume);
    if (removed.marker < 0) {
        switcher = removed.resume;
        return switcher;
    }
    for (int i = 1; i <= 20; ++i) console().printf("%d\n", frame_slot(i).marker);
    (void)error("return without gosub");
    fatal_stop();
}

int do_next(int after_loop) {
    forvar = LOOP_MARKER;
    back = after_loop;
    if (depth == 0 || slots[static_cast<std::size_t>(depth)].marker < 0) {
        (void)error("next without for");
        fatal_stop();
    }
    switcher = slots[static_cast<std::size_t>(depth)].resume;
    return switcher;
}

int loop_end() {
    --depth;
    switcher = back;
    return switcher;
}

void reset_frames() {
    slots.assign(FRAME_SLOTS + 1, Frame{0, 0});
    depth = 0;
    switcher = back = forvar = 0;
}

} // namespace vpx
