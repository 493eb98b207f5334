// The continuation points of the line flow. Each one is a function in the
// file of its subsystem that runs its statements and names the next point;
// the driver's loop runs them until the run is DONE.
#pragma once

namespace vpx {

// The one list of points: the enumeration, the functions and the driver's
// dispatch table are all made from it.
#define VPX_POINTS(X) \
    X(VPX_START) \
    X(NEXT_LINE) \
    X(OUTPUT_LINE) \
    X(PASS2_CONTINUE) \
    X(I_FILE_END) \
    X(END_OF_ILLEGAL_2CH_VARIABLES) \
    X(ALL_DONE) \
    X(LOAD_KEYWORDS) \
    X(COLUMN_ONE) \
    X(COMMENT) \
    X(VOLPEX_COMMAND) \
    X(BLANK_LINE) \
    X(NO_LINE_LABLE) \
    X(LINE_LABEL) \
    X(LINE_LABEL_GOOD) \
    X(DUP_LINE_LABEL) \
    X(PARSE_LINE) \
    X(PARSE_CONTINUE) \
    X(PARSE_GET_NEXT_CH) \
    X(LABEL_OR_VARIABLE) \
    X(GET_NEW_2CH) \
    X(HAVE_KEYWORD) \
    X(HAVE_DATA_LINE) \
    X(DATA_ITEM) \
    X(DATA_CHARACTER) \
    X(HAVE_APOSTROPHE) \
    X(GLUED_FN) \
    X(HAVE_REM) \
    X(HAVE_LET) \
    X(HAVE_LINE_LABEL) \
    X(HAVE_NUMBER) \
    X(ADD_NUMBER) \
    X(HAVE_VARIABLE) \
    X(HAVE_QUOTED_STRING) \
    X(ADD_QUOTED) \
    X(HEX_OR_OCTAL) \
    X(MORE_HEX_OR_OCTAL) \
    X(HOSTRING_ADD_LOWER_HEX) \
    X(HOSTRING_ADD_UPPER_HEX) \
    X(HOSTRING_ADD_OCTAL) \
    X(BAD_HEX_OR_OCTAL)

enum class Point : unsigned char {
#define VPX_POINT_ENUM(name) name,
    VPX_POINTS(VPX_POINT_ENUM)
#undef VPX_POINT_ENUM
    DONE, // the run is over
};

#define VPX_POINT_DECLARE(name) Point name();
VPX_POINTS(VPX_POINT_DECLARE)
#undef VPX_POINT_DECLARE

} // namespace vpx
