#include "trace/frames.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/messages.hpp"
#include "io/console.hpp"
#include "trace/trace.hpp"

namespace vpx {

FrameStack frames{nullptr, 0, 0};

namespace {
// The slots, grown by realloc, which moves a large block without copying it.
PackedFrame* storage = nullptr;
std::size_t storage_size = 0; // slots including slot 0

// A failed allocation, or a size past what a size_t counts, is the run's
// "out of memory" (the driver catches it), never a signal.
void resize_storage(std::size_t size) {
    void* grown = std::realloc(storage, size);
    if (!grown) throw std::bad_alloc();
    storage = static_cast<PackedFrame*>(grown);
    if (size > storage_size) std::memset(storage + storage_size, 0, size - storage_size);
    storage_size = size;
    frames.slot = storage;
    frames.capacity = size - 1;
}

void debug_line(std::size_t d, int resume) {
    bug().put('\n');
    bug().number(static_cast<long long>(d));
    bug().write("   ");
    bug().number(resume);
}
} // namespace

std::size_t frame_depth() { return frames.depth; }

Frame frame_slot(std::size_t slot) {
    if (slot < 1 || slot > frames.capacity) return Frame{0, 0};
    const PackedFrame f = frames.slot[slot];
    const int kind = kind_of(f);
    const int marker = kind == CALL_FRAME ? CALL_MARKER : kind == LOOP_FRAME ? LOOP_MARKER : 0;
    return Frame{static_cast<std::int16_t>(marker), static_cast<std::int16_t>(resume_of(f))};
}

void grow_frames() {
    if (storage_size > SIZE_MAX / 2) throw std::bad_alloc();
    resize_storage(storage_size == 0 ? FRAME_SLOTS + 1 : storage_size * 2);
}

int do_return_slow() {
    std::size_t& depth = frames.depth;
    if (trace.debug) debug_line(depth, frame_slot(depth + 1).resume);
    if (depth == 0) {
        for (std::size_t i = 1; i <= 20; ++i) console().printf("\n%d", frame_slot(i).resume);
        report_stop(Message::RETURN_WITHOUT_GOSUB_EMPTY);
    }
    PackedFrame removed;
    do {
        removed = frames.slot[depth];
        --depth;
    } while (!is_call_frame(removed) && depth > 0);
    if (trace.debug) debug_line(depth, resume_of(removed));
    if (is_call_frame(removed)) return resume_of(removed);
    for (std::size_t i = 1; i <= 20; ++i) console().printf("%d\n", frame_slot(i).marker);
    report_stop(Message::RETURN_WITHOUT_GOSUB);
}

int do_next_slow() {
    report_stop(Message::NEXT_WITHOUT_FOR);
}

// The slots are made at the first push: the fast path never makes them.
void reset_frames() {
    std::free(storage);
    storage = nullptr;
    storage_size = 0;
    frames = {nullptr, 0, 0};
}

} // namespace vpx
