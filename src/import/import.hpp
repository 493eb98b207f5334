// volpex --import: an ASCII CoCo BASIC program with line numbers, brought
// into the dialect (labels in column one, jumps to labels, each variable by
// the two characters the CoCo reads of it), such that translating the result
// gives back the same program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vpx {

// One piece of a program line as the CoCo's tokenizer reads it.
enum class PieceKind : unsigned char {
    BLANK,   // blanks, copied as they stand
    KEYWORD, // a word the CoCo crunches into a token (GOTO, TAB(, MID$, ?)
    NAME,    // a variable: a letter, the letters and digits glued to it, a $
    NUMBER,  // digits and points, with an exponent glued to them
    LITERAL, // & and the letters and digits after it (&HFF)
    STRING,  // a quoted string, with its closing quote when the line has one
    COMMENT, // the text after REM or ', to the line's end
    DATA,    // the items after DATA up to a : outside quotes
    OTHER,   // a character of its own: operators, punctuation
};

struct Piece {
    PieceKind kind;
    std::string_view text;
};

// The pieces of a line's text (what follows its number), as the CoCo crunches
// it: a keyword wherever the CoCo would find one, never inside a string, a
// comment or DATA items, nor in the letters and digits glued to a name.
// `pieces` is emptied first and keeps its room, so that a loop over lines
// allocates only for the longest.
void crunch(std::string_view text, std::vector<Piece>& pieces);
std::vector<Piece> crunch(std::string_view text);

// The run of `volpex --import NUMBERED -oSOURCE ...`: the files checked and
// opened through the file layer, the program read, the source written;
// returns the exit status (the files are finished by the driver).
int import_program();

} // namespace vpx
