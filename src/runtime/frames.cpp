#include "runtime/frames.hpp"

#include <vector>

#include "runtime/console.hpp"
#include "runtime/stop.hpp"
#include "runtime/trace.hpp"

namespace vpx {

int switcher = 0;
int back = 0;
int forvar = 0;

FrameStack frames{nullptr, 0, 0};

namespace {
std::vector<Frame> storage;

void debug_line(int d, int resume) {
    bug().put('\n');
    bug().number(d);
    bug().write("   ");
    bug().number(resume);
}
} // namespace

int frame_depth() { return frames.depth; }

Frame frame_slot(int slot) {
    if (slot < 1 || slot > frames.capacity) return Frame{0, 0};
    return frames.slot[slot];
}

void grow_frames() {
    storage.resize(storage.empty() ? FRAME_SLOTS + 1 : storage.size() * 2, Frame{0, 0});
    frames.slot = storage.data();
    frames.capacity = static_cast<int>(storage.size()) - 1;
}

int do_return_slow() {
    int& depth = frames.depth;
    if (debug) debug_line(depth, frame_slot(depth + 1).resume);
    if (depth == 0) {
        for (int i = 1; i <= 20; ++i) console().printf("\n%d", frame_slot(i).resume);
        (void)error("return without gosub===");
        fatal_stop();
    }
    Frame removed;
    do {
        removed = frames.slot[depth];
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

int do_next_slow(int) {
    (void)error("next without for");
    fatal_stop();
}

void reset_frames() {
    storage.assign(FRAME_SLOTS + 1, Frame{0, 0});
    frames = FrameStack{storage.data(), FRAME_SLOTS, 0};
    switcher = back = forvar = 0;
}

} // namespace vpx
