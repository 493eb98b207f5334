// VPX_START: the command line, the files of the run, the title.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.hpp"
#include "driver/points.hpp"
#include "driver/reader.hpp"
#include "runtime/console.hpp"
#include "runtime/stop.hpp"
#include "runtime/trace.hpp"
#include "tables/tables.hpp"

namespace vpx {

int OUTPUT_LISTING = FALSE;
int OUTPUT_XREF = FALSE;
unsigned char quiet = 0;
std::string fileoutname;
int arg_count = 0;
const char* const* arg_vector = nullptr;

namespace {
constexpr const char* TRACE_FILE = "bug.bas";

// The usage and file problems, each one line: the first eight stop a run
// before it begins, the last two are found when the files are closed.
enum class Refusal { USAGE, CANNOT_OPEN_SOURCE, NO_OUTPUT, EMPTY_OUTPUT, CANNOT_CREATE_OUTPUT,
                     OUTPUT_IS_SOURCE, OUTPUT_IS_TRACE, SOURCE_IS_TRACE, CANNOT_WRITE_OUTPUT,
                     CANNOT_WRITE_TRACE };
constexpr const char* REFUSAL_TEXT[] = {
    "volpex: usage: volpex SOURCE [-l] [-x] [-q] -oOUTPUT\n",
    "volpex: cannot open source file %s: %s\n",
    "volpex: no output file: name it with -oPATH\n",
    "volpex: the output path after -o is empty\n",
    "volpex: cannot create output file %s: %s\n",
    "volpex: output file %s is the source file %s\n",
    "volpex: output file %s is the trace file %s\n",
    "volpex: source file %s is the trace file %s\n",
    "volpex: cannot write output file %s: %s\n",
    "volpex: cannot write trace file %s: %s\n",
};

bool output_named = false; // an argument beginning with "-o" was given
int source_fd = -1;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Prints the refusal with its two names (a text uses those it has); false.
bool refuse(Refusal what, const char* first = "", const char* second = "") {
    console().printf(REFUSAL_TEXT[static_cast<int>(what)], first, second);
    return false;
}

// Take back an output file that this run created before it refused to go on.
void remove_created(const char* path) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) ::unlink(resolved);
}

int open_source(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }
} // namespace

void parse(int argc, const char* const* argv) {
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-l") == 0) OUTPUT_LISTING = TRUE;
        if (std::strcmp(a, "-x") == 0) OUTPUT_XREF = TRUE;
        if (std::strcmp(a, "-q") == 0) quiet = 1;
        if (a[0] == '-' && a[1] == 'o') {
            fileoutname = a + 2;
            output_named = true;
        }
    }
}

// Every check runs before a file is opened for writing, so that a refused run
// creates and empties nothing.
bool open_files() {
    if (arg_count < 2) return refuse(Refusal::USAGE);
    const char* source = arg_vector[1];
    source_fd = open_source(source);
    struct stat source_stat {};
    // A source that cannot be opened is often a mistyped name or a switch
    // put first: the usage line follows, to say what to type.
    if (source_fd < 0 || fstat(source_fd, &source_stat) != 0) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, std::strerror(errno));
        return refuse(Refusal::USAGE);
    }
    if (S_ISDIR(source_stat.st_mode)) {
        refuse(Refusal::CANNOT_OPEN_SOURCE, source, std::strerror(EISDIR));
        return refuse(Refusal::USAGE);
    }
    if (!output_named) return refuse(Refusal::NO_OUTPUT);
    if (fileoutname.empty()) return refuse(Refusal::EMPTY_OUTPUT);

    struct stat trace_stat {};
    if (stat(TRACE_FILE, &trace_stat) == 0 && same_file(trace_stat, source_stat))
        return refuse(Refusal::SOURCE_IS_TRACE, source, TRACE_FILE);

    // The output file is opened without emptying it, so that it can be
    // compared with the source and the trace file by identity (a second name
    // or a link is caught); it is emptied only when it is neither.
    const char* output = fileoutname.c_str();
    struct stat output_stat {};
    const bool existed = stat(output, &output_stat) == 0;
    const int out_fd = ::open(output, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out_fd < 0) return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, std::strerror(errno));
    if (fstat(out_fd, &output_stat) != 0) {
        const int reason = errno;
        ::close(out_fd);
        return refuse(Refusal::CANNOT_CREATE_OUTPUT, output, std::strerror(reason));
    }
    const bool is_source = same_file(output_stat, source_stat);
    const bool is_trace = !is_source && stat(TRACE_FILE, &trace_stat) == 0 && same_file(trace_stat, output_stat);
    if (is_source || is_trace) {
        ::close(out_fd);
        if (!existed) remove_created(output);
        return is_source ? refuse(Refusal::OUTPUT_IS_SOURCE, output, source)
                         : refuse(Refusal::OUTPUT_IS_TRACE, output, TRACE_FILE);
    }
    if (existed) (void)::ftruncate(out_fd, 0); // a device or a pipe cannot be emptied, nor needs to be
    file_o().attach(out_fd);
    reader_attach(source_fd);

    const int trace_fd = ::open(TRACE_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (trace_fd < 0)
        trace_unavailable(std::strerror(errno));
    else
        bug().attach(trace_fd);
    return true;
}

void rewind_source() {
    if (source_fd >= 0 && ::lseek(source_fd, 0, SEEK_SET) == 0) {
        reader_attach(source_fd);
        return;
    }
    close_source();
    source_fd = open_source(arg_vector[1]);
    if (source_fd < 0) {
        console().printf("volpex: cannot open source file %s: %s\n", arg_vector[1], std::strerror(errno));
        stop_run(STATUS_USAGE);
    }
    reader_attach(source_fd);
}

void close_source() {
    if (source_fd >= 0) ::close(source_fd);
    source_fd = -1;
    reader_attach(-1);
}

int close_all_files(int status) {
    close_source();
    file_o().close();
    bug().close();
    // A run whose output could not be written is not a success, whatever it
    // translated. The report starts a line of its own after the summary.
    if ((file_o().error() | bug().error()) != 0 && !console().at_line_start()) console().put('\n');
    if (file_o().error() != 0) {
        refuse(Refusal::CANNOT_WRITE_OUTPUT, fileoutname.c_str(), std::strerror(file_o().error()));
        status = STATUS_USAGE;
    }
    if (bug().error() != 0) refuse(Refusal::CANNOT_WRITE_TRACE, TRACE_FILE, std::strerror(bug().error()));
    console().flush();
    return status;
}

Point VPX_START() {
    ST(566);
    ST(567);
    ST(568);
    ST(569);
    ST(570);
    ST(571);
    ST(572);
    PASS = 1;
    ST(573);
    LINE_NUMBER = 1;
    ST(574);
    ST(575);
    ERRORS = 0;
    ST(576);
    WARNINGS = 0;
    ST(577);
    ST(578);
    ST(579);
    ST(580);
    OUTPUT_LISTING = FALSE;
    ST(581);
    OUTPUT_XREF = FALSE;
    for (int s = 582; s <= 586; ++s) ST(s);
    ST(587);
    parse(arg_count, arg_vector);
    ST(588);
    ST(589);
    if (!open_files()) stop_run(STATUS_USAGE);
    for (int s = 590; s <= 595; ++s) ST(s);
    ST(596);
    LINE_LABEL_MAX_COUNT = 100;
    ST(597);
    LINE_LABEL_START = 1;
    ST(598);
    LINE_LABEL_COUNT = 0;
    ST(599);
    LINE_LABELS_NAME = 1;
    ST(600);
    LINE_LABELS_NUMBER = 2;
    ST(601);
    ST(602);
    if (quiet != 1) console().write("Volpex 1.060202 RC0 CoCo Preprocessor.\n");
    ST(603);
    ST(604);
    ST(605);
    ST(606);
    return Point::NEXT_LINE;
}

void reset_start() {
    OUTPUT_LISTING = OUTPUT_XREF = FALSE;
    quiet = 0;
    fileoutname.clear();
    output_named = false;
    source_fd = -1;
}

} // namespace vpx
