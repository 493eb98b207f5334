// One whole run: every piece of run state set afresh, the line flow driven
// from point to point, and every file flushed and closed at any end.
#include "driver/driver.hpp"
#include "driver/points.hpp"
#include "driver/reader.hpp"
#include "runtime/console.hpp"
#include "runtime/frames.hpp"
#include "runtime/stop.hpp"
#include "runtime/trace.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"

namespace vpx {

extern int run_status;
void reset_line_loop();
void reset_start();

namespace {
using PointFn = Point (*)();

// Indexed by Point, in the order of its enumerators.
constexpr PointFn POINTS[] = {
    VPX_START, NEXT_LINE, OUTPUT_LINE, PASS2_CONTINUE, I_FILE_END,
    END_OF_ILLEGAL_2CH_VARIABLES, ALL_DONE,
    LOAD_KEYWORDS,
    COLUMN_ONE, COMMENT, VOLPEX_COMMAND, BLANK_LINE, NO_LINE_LABLE,
    LINE_LABEL, LINE_LABEL_GOOD, DUP_LINE_LABEL,
    PARSE_LINE, PARSE_CONTINUE, PARSE_GET_NEXT_CH, LABEL_OR_VARIABLE, GET_NEW_2CH,
    HAVE_KEYWORD, HAVE_DATA_LINE, HAVE_REM, HAVE_LET, HAVE_LINE_LABEL, HAVE_NUMBER,
    ADD_NUMBER, HAVE_VARIABLE, HAVE_QUOTED_STRING, ADD_QUOTED,
    HEX_OR_OCTAL, MORE_HEX_OR_OCTAL, HOSTRING_ADD_LOWER_HEX, HOSTRING_ADD_UPPER_HEX,
    HOSTRING_ADD_OCTAL, BAD_HEX_OR_OCTAL,
};
static_assert(sizeof POINTS / sizeof POINTS[0] == static_cast<std::size_t>(Point::DONE));
} // namespace

void reset_driver() {
    reset_line_loop();
    reset_start();
    reset_reader();
}

void reset_all() {
    reset_driver();
    reset_scan();
    reset_tables();
    reset_translate();
    reset_strings();
    reset_frames();
    reset_trace();
}

int run_volpex(int argc, const char* const* argv, int console_fd) {
    reset_all();
    console().attach(console_fd);
    arg_count = argc;
    arg_vector = argv;

    int status;
    try {
        Point p = Point::VPX_START;
        while (p != Point::DONE) p = POINTS[static_cast<unsigned>(p)]();
        status = run_status;
    } catch (const RunStop& stop) {
        status = stop.status;
    }
    close_all_files();
    return status;
}

} // namespace vpx
