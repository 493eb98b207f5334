// Line translation state shared by classification, statements and literals.
#pragma once

#include <string_view>

#include "runtime/strval.hpp"

namespace vpx {

// Position of the word text in `text` searched from its last fit back to the
// second character; 0 when it is not there (the first character is never looked at).
int instr(std::string_view text, std::string_view word);

extern int EQUALS_FOUND;
extern StrVal NUM_PREFIX_S;
extern int NUMBER_LAST_CH;     // the character before a number, kept at 359
extern int NUMBER_START;       // position of the number's first character
extern StrVal NUMBER_TEXT_S;   // a constant's number as the source writes it
extern int CONSTANT_VALUE_END; // last position of the number stored last on the line

extern StrVal HO_STRING_S;
extern int HEX;
extern int OCTAL;
extern int HO_LAST_CH;         // the character before the "&", kept at 462
extern StrVal HO_PREFIX_S;

void reset_translate();

} // namespace vpx
