// The continuation points of the line flow. Each one is a function in the
// file of its subsystem that runs its statements and names the next point.
#pragma once

namespace vpx {

enum class Point : unsigned char {
    // driver
    VPX_START, NEXT_LINE, OUTPUT_LINE, PASS2_CONTINUE, I_FILE_END,
    END_OF_ILLEGAL_2CH_VARIABLES, ALL_DONE,
    // reserved word tables
    LOAD_KEYWORDS,
    // line classification and directives
    COLUMN_ONE, COMMENT, VOLPEX_COMMAND, BLANK_LINE, NO_LINE_LABLE,
    // line labels
    LINE_LABEL, LINE_LABEL_GOOD, DUP_LINE_LABEL,
    // statement translation
    PARSE_LINE, PARSE_CONTINUE, PARSE_GET_NEXT_CH, LABEL_OR_VARIABLE, GET_NEW_2CH,
    HAVE_KEYWORD, HAVE_DATA_LINE, HAVE_REM, HAVE_LET, HAVE_LINE_LABEL, HAVE_NUMBER,
    ADD_NUMBER, HAVE_VARIABLE, HAVE_QUOTED_STRING, ADD_QUOTED,
    // hexadecimal and octal literals
    HEX_OR_OCTAL, MORE_HEX_OR_OCTAL, HOSTRING_ADD_LOWER_HEX, HOSTRING_ADD_UPPER_HEX,
    HOSTRING_ADD_OCTAL, BAD_HEX_OR_OCTAL,
    // the run is over
    DONE,
};

Point VPX_START();
Point NEXT_LINE();
Point OUTPUT_LINE();
Point PASS2_CONTINUE();
Point I_FILE_END();
Point END_OF_ILLEGAL_2CH_VARIABLES();
Point ALL_DONE();
Point LOAD_KEYWORDS();
Point COLUMN_ONE();
Point COMMENT();
Point VOLPEX_COMMAND();
Point BLANK_LINE();
Point NO_LINE_LABLE();
Point LINE_LABEL();
Point LINE_LABEL_GOOD();
Point DUP_LINE_LABEL();
Point PARSE_LINE();
Point PARSE_CONTINUE();
Point PARSE_GET_NEXT_CH();
Point LABEL_OR_VARIABLE();
Point GET_NEW_2CH();
Point HAVE_KEYWORD();
Point HAVE_DATA_LINE();
Point HAVE_REM();
Point HAVE_LET();
Point HAVE_LINE_LABEL();
Point HAVE_NUMBER();
Point ADD_NUMBER();
Point HAVE_VARIABLE();
Point HAVE_QUOTED_STRING();
Point ADD_QUOTED();
Point HEX_OR_OCTAL();
Point MORE_HEX_OR_OCTAL();
Point HOSTRING_ADD_LOWER_HEX();
Point HOSTRING_ADD_UPPER_HEX();
Point HOSTRING_ADD_OCTAL();
Point BAD_HEX_OR_OCTAL();

} // namespace vpx
