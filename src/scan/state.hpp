// The scanners' state: the character, the word, the number test, the quoted string.
#pragma once

#include "core/chars.hpp"
#include "core/strval.hpp"

namespace vpx {

// The scanners' state (the naming rule is in core/run.hpp).
struct ScanState {
    // characters
    int IN_LINE_CHAR_COUNTER = 0;
    int IN_LINE_CH = 0;
    StrVal IN_LINE_CH_S;
    int LAST_CH = ASC_TILDE;
    // words and numbers
    StrVal VLSTRING_S;
    int IS_NUMBER = 0;
    int NUMBER_LENGTH = 0;
    int NUMBER_COUNTER = 0;
    StrVal NUMBER_CH_S;
    int NUMBER_CH = 0;
    // quoted strings
    StrVal QSTRING_S;
    int QSTRING_SKIP_VARIABLE = 0;
    int QSTRING_CHAR_COUNTER_SAVE = 0;
    StrVal QSTRING_LAST_CHAR_SAVE_S;
    int QSTRING_LENGTH = 0;
    int QSTRING_CONSTANT_LENGTH = 0;
    // Inside a quoted string, from its opening quote to the read of its
    // closing one: a byte of 128 or more read there is a character of the
    // string (its code 128-255), not the end of the line.
    bool in_qstring = false;
    bool high_byte_said = false; // its warning, once a line
    // The string's opening quote (its position on the line) and whether a
    // name in it was replaced (X and a string's name, "=NAME;"): the text
    // the string prints is not the text the source shows.
    int qstring_start = 0;
    bool qstring_changed = false;
};
extern ScanState scan;

} // namespace vpx
