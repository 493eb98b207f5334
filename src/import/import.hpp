// volpex --import: an ASCII CoCo BASIC program with line numbers, brought
// into the dialect (labels in column one, jumps to labels, each variable by
// the two characters the CoCo reads of it), such that translating the result
// gives back the same program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basic/tokens.hpp"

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
// The same for a line of a tokenized program as LIST shows it, `tokens` the
// places of its tokens (basic/tokens.hpp's list_line): a keyword exactly
// where a token is (GO and TO glued are GOTO, as a text's GOTO is), and the
// letters and digits of a name up to the token after them (the CoCo's
// ONSGOTO35, packed with its blanks taken out, is ON, S, GOTO and 35).
void crunch(std::string_view text, const std::vector<TokenSpan>* tokens, std::vector<Piece>& pieces);

// What a file given to --import holds: a text, read as the source it is;
// an ASCII program found in it (off a disk image or a tape); or a
// tokenized program.
enum class ImportedForm : unsigned char { TEXT, ASCII, TOKENIZED };
// Whether a file's bytes are a tokenized program (in the disk form or
// alone), an RS-DOS disk image or a cassette file's stream, and no text.
bool is_coco_file(std::string_view bytes);
// The program in `file`, `name` (the name after the comma, or empty)
// picking one on a disk image or a tape: `ascii` holds an ASCII program's
// text, `program` a tokenized program's bytes (its structure not yet
// read), `found_as` says where it was found ("GUESS.BAS on the disk image",
// "GUESS on the tape"; empty for the file itself). false with what is wrong
// in `why` (a damaged image or tape, a name not on it, a file that is no
// BASIC program, a disk form whose length is wrong).
bool program_in_file(std::string_view file, const std::string& name, ImportedForm& form, std::string& ascii,
                     std::vector<unsigned char>& program, std::string& found_as, std::string& why);

// The run of `volpex --import NUMBERED -oSOURCE ...`: the files checked and
// opened through the file layer, the program read, the source written;
// returns the exit status (the files are finished by the driver). The
// source written is kept (imported_source) for the check of its
// translation, and the count of lines and labels waits for import_finish.
int import_program();
// Whether the import wrote its source, which import_finish then ends.
bool import_wrote_source();
// The source the import wrote, as its file holds it.
std::string_view imported_source();
// The end of an import that wrote its source: `translated` is that
// source's translation as `volpex SOURCE -oOUT` writes it, each line of
// which that passes the 249 characters the CoCo takes, even with the blanks
// it does not need dropped (pack_statements), is a warning about the line
// of the numbered program it came from; then the count. Returns the exit
// status: `status` (the driver's, a problem with the files) or that of the
// messages.
int import_finish(std::string_view translated, int status);

} // namespace vpx
