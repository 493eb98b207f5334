// One whole run: every piece of run state set afresh, the start, then the
// passes (or, where a control line may ask for a trace, the statement
// machine driven from point to point), and every file flushed and closed at
// any end.
#include <cstring>
#include <new>

#include "cassette/cassette.hpp"
#include "disk/image.hpp"
#include "driver/driver.hpp"
#include "import/import.hpp"
#include "io/files.hpp"
#include "io/refusals.hpp"
#include "core/points.hpp"
#include "io/reader.hpp"
#include "io/console.hpp"
#include "trace/frames.hpp"
#include "io/stop.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"
#include "xref/xref.hpp"

namespace vpx {

void reset_line_loop();
void reset_start();

namespace {
using PointFn = Point (*)();

constexpr PointFn POINTS[] = {
#define VPX_POINT_FUNCTION(name) name,
    VPX_POINTS(VPX_POINT_FUNCTION)
#undef VPX_POINT_FUNCTION
};
static_assert(sizeof POINTS / sizeof POINTS[0] == static_cast<std::size_t>(Point::DONE));
} // namespace

bool open_files() {
    if (options.arg_count < 2) return refuse(Refusal::USAGE);
    if (!open_source(options.arg_vector[1])) return false;
    if (!options.output_named) return refuse(Refusal::NO_OUTPUT);
    if (options.fileoutname.empty()) return refuse(Refusal::EMPTY_OUTPUT);
    if (options.fileoutname[0] == '=') // -o=X.BAS, as other programs' switches are written
        return refuse(Refusal::OUTPUT_BEGINS_WITH_EQUALS, options.fileoutname.c_str(), options.fileoutname.c_str() + 1);
    if (options.unknown_switch != nullptr) {
        refuse(Refusal::UNKNOWN_SWITCH, options.unknown_switch);
        return refuse(Refusal::USAGE);
    }
    if (!source_is_not_trace()) return false;
    if (!prepare_output(options.fileoutname) || (options.disk_named && !disk_prepare()) ||
        (options.tape_named && !cassette_prepare())) {
        abandon_output();
        disk_abandon(); // one line for one refusal
        return false;
    }
    reader_on_failure(source_read_failed);
    if (start_reading_and_writing()) return true;
    disk_abandon(); // one line for one refusal
    cassette_abandon();
    return false;
}

int close_all_files(int status, bool completed) {
    // The disk image and the cassette file each go by the output's outcome.
    const int written = finish_output(status);
    status = disk_finish(written, completed);
    if (cassette_finish(written, completed) == STATUS_USAGE) status = STATUS_USAGE;
    return finish_trace_and_console(status);
}

void reset_driver() {
    reset_line_loop();
    reset_start();
    reset_reader();
    reset_files();
}

void reset_all() {
    reset_driver();
    reset_scan();
    reset_tables();
    reset_translate();
    reset_strings();
    reset_frames();
    reset_trace();
    reset_xref();
    reset_disk();
    reset_cassette();
}

int run_volpex(int argc, const char* const* argv, int console_fd) {
    reset_all();
    console().attach(console_fd);
    options.arg_count = argc;
    options.arg_vector = argv;

    int status;
    bool completed = false;
    try {
        if (argc >= 2 && std::strcmp(argv[1], "--import") == 0) {
            // An import has one path; a run asked to be literal says so.
            trace.literal_path = always_literal;
            return run_import(console_fd);
        }
        // The start; then a source that may hold a control line runs the
        // statement machine (the trace's form), any other the passes.
        Point p = VPX_START();
        if (!trace.literal_path) {
            run_passes();
            p = Point::DONE;
        }
        for (;;) {
            switch (p) {
#define VPX_POINT_CASE(name) \
    case Point::name: p = name(); continue;
                VPX_POINTS(VPX_POINT_CASE)
#undef VPX_POINT_CASE
            case Point::DONE: break;
            }
            break;
        }
        status = run.status;
        completed = true;
    } catch (const RunStop& stop) {
        status = stop.status;
        packed_lines_at_a_stop();
    } catch (const std::bad_alloc&) {
        // Nothing is put in place: the output, the image and the tape stay as they were.
        refuse(Refusal::OUT_OF_MEMORY);
        status = STATUS_USAGE;
    }
    return close_all_files(status, completed);
}

} // namespace vpx
