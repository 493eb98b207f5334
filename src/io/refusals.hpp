// The usage and file problems, each one line that begins "volpex: ".
#pragma once

namespace vpx {

// Those up to SOURCE_IS_TRACE, those of the disk image up to IMAGE_IS_TRACE
// and those of the cassette file up to TAPE_IS_IMAGE stop a run before
// anything is created or emptied; the others are found during the run or
// when the files are closed. Their texts
// are in refusals.cpp.
enum class Refusal {
    USAGE, UNKNOWN_SWITCH, CANNOT_OPEN_SOURCE, CANNOT_OPEN_SWITCH_AS_SOURCE, NOT_A_TEXT_FILE, NO_OUTPUT, EMPTY_OUTPUT,
    OUTPUT_BEGINS_WITH_EQUALS, CANNOT_CREATE_OUTPUT,
    OUTPUT_IS_SOURCE, OUTPUT_IS_TRACE, OUTPUT_IS_STDOUT, OUTPUT_IS_STDERR, SOURCE_IS_TRACE, SOURCE_OVER_LIMIT,
    EMPTY_IMAGE, NAME_DOES_NOT_FIT, DISK_NAME_DOES_NOT_FIT, CANNOT_USE_IMAGE, IMAGE_IN_USE, NOT_AN_IMAGE, IMAGE_DAMAGED, IMAGE_IS_SOURCE,
    IMAGE_IS_OUTPUT, IMAGE_IS_TRACE,
    EMPTY_TAPE, TAPE_ENDING, NAME_DOES_NOT_FIT_TAPE, TAPE_NAME_DOES_NOT_FIT, CANNOT_USE_TAPE, TAPE_IN_USE, TAPE_IS_SOURCE, TAPE_IS_OUTPUT,
    TAPE_IS_TRACE, TAPE_IS_IMAGE,
    OUT_OF_MEMORY, SOURCE_TOO_LARGE, CANNOT_READ_SOURCE, SOURCE_CHANGED, CANNOT_WRITE_OUTPUT, OUTPUT_CHANGED,
    CANNOT_WRITE_TRACE,
    IMAGE_FULL, IMAGE_DIRECTORY_FULL, IMAGE_CHANGED, CANNOT_WRITE_IMAGE, TAPE_TOO_LONG, TAPE_CHANGED,
    CANNOT_WRITE_TAPE, LEFT_UNCHANGED,
    CANNOT_WRITE_STDOUT, IMPORT_USAGE, IMPORT_NO_NUMBERED_LINE, IMPORT_REFUSED,
    COUNT
};
// Prints the refusal with its two names (a text uses those it has), on a
// line of its own; false. A source that cannot be opened and whose name
// begins with "-" (a switch put first) is said with the order of the
// arguments (CANNOT_OPEN_SWITCH_AS_SOURCE).
bool refuse(Refusal what, const char* first = "", const char* second = "");
// The refusal written straight to standard error, past the console (when
// standard output is what failed); its text is cut at 255 bytes.
void refuse_on_stderr(Refusal what, const char* first = "", const char* second = "");

} // namespace vpx
