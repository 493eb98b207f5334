// VPX_START: the command line, the files of the run, the title.
#include <cstring>
#include <string_view>

#include "driver/driver.hpp"
#include "io/files.hpp"
#include "core/points.hpp"
#include "io/console.hpp"
#include "io/stop.hpp"
#include "trace/trace.hpp"
#include "tables/tables.hpp"

namespace vpx {

namespace {
// "IMAGE,NAME" at its last comma: the file, and the program's name in it
// (empty when there is no comma, or nothing after it; so a path that holds
// a comma is written with one more at its end).
void split_at_comma(std::string_view text, std::string& file, std::string& name) {
    const std::size_t comma = text.rfind(',');
    file = text.substr(0, comma);
    name = comma == std::string_view::npos ? std::string() : std::string(text.substr(comma + 1));
}

// The level of -bLEVEL, false for a word that names none.
bool target_level(std::string_view word, BasicLevel& level) {
    if (word == "color") level = BasicLevel::COLOR;
    else if (word == "extended") level = BasicLevel::EXTENDED;
    else if (word == "disk") level = BasicLevel::DISK;
    else if (word == "super") level = BasicLevel::SUPER;
    else return false;
    return true;
}
} // namespace

// The switches after the source, once a run, into `options`: the first
// argument that is none of them is kept, and refused before any file is
// touched.
void parse(int argc, const char* const* argv) {
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-l") == 0) {
            options.listing = true;
        } else if (std::strcmp(a, "-x") == 0) {
            options.xref = true;
        } else if (std::strcmp(a, "-q") == 0) {
            options.quiet = 1;
        } else if (std::strcmp(a, "-s") == 0) {
            options.strict = true;
        } else if (std::strcmp(a, "-e") == 0) {
            options.editor = true;
        } else if (std::strcmp(a, "-a") == 0) {
            options.ascii = true;
        } else if (std::strcmp(a, "-p") == 0) {
            options.pack = true;
        } else if (std::strcmp(a, "-r") == 0) {
            options.remarks = true;
        } else if (a[0] == '-' && a[1] == 'o') {
            options.fileoutname = a + 2;
            options.output_named = true;
        } else if (a[0] == '-' && a[1] == 'd') {
            split_at_comma(a + 2, options.disk_image_name, options.disk_program_name);
            options.disk_named = true;
        } else if (a[0] == '-' && a[1] == 'c') {
            split_at_comma(a + 2, options.tape_file_name, options.tape_program_name);
            options.tape_named = true;
        } else if (a[0] == '-' && a[1] == 'b' && target_level(a + 2, options.target)) {
            options.target_named = true;
        } else if (options.unknown_switch == nullptr) {
            options.unknown_switch = a;
        }
    }
}

namespace {
// "--help" and "--version" alone on the command line: no source can mean
// either, so they answer and end the run with status 0.
constexpr const char* HELP =
    "usage: volpex SOURCE [-l] [-x] [-q] [-s] [-e] [-bLEVEL] [-p] [-r] [-a] -oOUTPUT [-dIMAGE[,NAME]] [-cTAPE[,NAME]]\n"
    "  SOURCE     the program to translate: always the first argument\n"
    "  -l         list every source line with its number during pass 1\n"
    "  -x         print the cross-reference of labels, variables and constants after pass 2\n"
    "  -q         quiet: no title, pass lines or summary (messages still show)\n"
    "  -s         strict: a run with warnings ends with status 1 and leaves the disk image and tape unchanged\n"
    "  -e         messages about source lines as SOURCE:LINE: error|warning: TEXT, for editors\n"
    "  -bLEVEL    the BASIC the program is for: color, extended, disk or super (the CoCo 3's, the default);\n"
    "             the keywords of the levels above it are names of the program\n"
    "  -p         pack the program: the blanks the CoCo does not need, REM and ' comments go, and a line\n"
    "             that nothing jumps to joins the line before it\n"
    "  -r         keep the text of REM and ' comments in the output\n"
    "  -a         put the program on the disk image and the tape as ASCII text, not tokenized\n"
    "  -oOUTPUT   the output file, directly behind -o: -oGUESS.BAS\n"
    "  -dIMAGE    also put the program on the RS-DOS disk image IMAGE, tokenized as SAVE writes it, under the\n"
    "             output's name; -dIMAGE,NAME under NAME\n"
    "  -cTAPE     also write it as the cassette file TAPE for CLOAD, tokenized as CSAVE writes it: a .cas file,\n"
    "             or a .wav sound to play; -cTAPE,NAME names it NAME on the tape\n"
    "  --help     this text; --version: the version\n"
    "usage: volpex --import NUMBERED[,NAME] [-q] [-s] -oSOURCE\n"
    "  NUMBERED   a CoCo BASIC program with line numbers, written as a source of the dialect: a text, a\n"
    "             tokenized program as SAVE or CSAVE writes it, or the program NAME on a disk image or a .cas\n"
    "             tape (on a tape, the first BASIC program when no NAME is given)\n"
    "usage: volpex --lsp\n"
    "  --lsp      the language server for editors, on standard input and output\n";

void answer_alone() {
    if (options.arg_count != 2) return;
    if (std::strcmp(options.arg_vector[1], "--help") == 0) {
        console().write(HELP);
        stop_run(STATUS_OK);
    }
    if (std::strcmp(options.arg_vector[1], "--version") == 0) {
        console().write("volpex " VOLPEX_VERSION "\n");
        stop_run(STATUS_OK);
    }
}
} // namespace

Point VPX_START() {
    trace.literal_path = always_literal;
    answer_alone();
    ST(566);
    ST(567);
    ST(568);
    ST(569);
    ST(570);
    ST(571);
    ST(572);
    run.PASS = 1;
    ST(573);
    run.LINE_NUMBER = 1;
    ST(574);
    ST(575);
    run.ERRORS = 0;
    ST(576);
    run.WARNINGS = 0;
    ST(577);
    ST(578);
    ST(579);
    ST(580);
    run.OUTPUT_LISTING = FALSE;
    ST(581);
    run.OUTPUT_XREF = FALSE;
    for (int s = 582; s <= 586; ++s) ST(s);
    ST(587);
    parse(options.arg_count, options.arg_vector);
    switches_from_command_line();
    ST(588);
    ST(589);
    if (!open_files()) stop_run(STATUS_USAGE);
    trace.literal_path = always_literal || source_may_hold_control_line();
    // The label table set up (statements 596 to 600).
    for (int s = 590; s <= 600; ++s) ST(s);
    tables_begin_pass1();
    ST(601);
    ST(602);
    if (options.quiet != 1) console().write("Volpex 1.060202 RC0 CoCo Preprocessor.\n");
    ST(603);
    ST(604);
    ST(605);
    ST(606);
    return Point::NEXT_LINE;
}

void reset_start() { options = {}; }

} // namespace vpx
