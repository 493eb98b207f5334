// Line translation state shared by classification, statements and literals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/run.hpp"
#include "core/strval.hpp"
#include "tables/tables.hpp"

namespace vpx {

// Position of the word text in `text` searched from its last fit back to the
// second character; 0 when it is not there (the first character is never looked at).
int instr(std::string_view text, std::string_view word);

// The state of a line's translation (the naming rule is in core/run.hpp).
struct Translation {
    int EQUALS_FOUND = 0;
    StrVal NUM_PREFIX_S;
    int NUMBER_LAST_CH = 0;     // the character before a number, kept at 359
    int NUMBER_START = 0;       // position of the number's first character
    StrVal NUMBER_TEXT_S;       // a constant's number as the source writes it
    int CONSTANT_VALUE_END = 0; // last position of the number stored last on the line
    // hexadecimal and octal literals
    StrVal HO_STRING_S;
    int HEX = 0;
    int OCTAL = 0;
    int HO_LAST_CH = 0;         // the character before the "&", kept at 462
    StrVal HO_PREFIX_S;
    // The jump list of a GOTO or GOSUB on a line that is not a DATA line: open
    // from the keyword until a ":" outside a string, a quoted string, another
    // keyword or the end of the line. A variable written there is no label.
    bool jump_list_open = false;
    // The last keyword met on the line, and its number among the line's
    // words: TO or SUB right after GO, and a word right after DEF; OTHER after
    // a ":" or a quoted string.
    KeywordKind last_keyword = KeywordKind::OTHER;
    int last_keyword_word = 0;
    // The words FNNAME met right after DEF (in upper case): FN glued to the
    // name of a function the program defines. Such a word is FN and the
    // name wherever it stands later.
    std::vector<std::string> fn_words;
    bool line_number_label_said = false; // "Label is a line number", once a run
    // A #CONSTANT line: the row of an earlier name that the line defines
    // again (a constant, or a variable used before), where its name ends
    // (the position after it), where a REM ends the value (0: at the line's
    // end), and the quoted strings of the value as the scan made them.
    int defined_again_row = 0;
    int definition_name_end = 0;
    int definition_value_end = 0;
    std::vector<std::string> definition_strings;
};
extern Translation translation;

// Whether the word being taken comes right after the keyword of that kind.
inline bool right_after(KeywordKind kind) {
    return translation.last_keyword == kind && translation.last_keyword_word == line.VLSTRING_COUNT - 1;
}
// At every keyword outside a DATA statement, by its kind: GOTO and GOSUB
// open the jump list, and so do TO and SUB as the word right after GO (GO TO
// and GO SUB, the CoCo's GOTO and GOSUB written apart).
inline void keyword_met(KeywordKind kind) {
    bool open = kind == KeywordKind::JUMP;
    if (kind == KeywordKind::AFTER_GO) [[unlikely]]
        open = right_after(KeywordKind::GO);
    translation.jump_list_open = open;
    translation.last_keyword = kind;
    translation.last_keyword_word = line.VLSTRING_COUNT;
}
void jump_keyword(const StrVal& keyword); // the same, by the keyword's text
inline void jump_list_ends() {
    translation.jump_list_open = false;
    translation.last_keyword = KeywordKind::OTHER;
}

// A name written as a variable (a two-letter name) on the output line: the
// warnings for a jump to it and for a number run into it, when they apply.
void variable_warnings(int row);
inline void variable_written(int row) {
    if ((translation.jump_list_open || tables.digit_edge_row[row]) && !tables.constant_row[row]) [[unlikely]]
        variable_warnings(row);
}

// A label taken in pass 1: the warnings for a label that is a keyword (not
// on a control line) and, once a run, for a label that is a line number.
void label_warnings(const StrVal& word, const StrVal& text);

// A #CONSTANT line: its state set at PARSE_LINE, an earlier name met as the
// line's name (a row of the variable table), and at its end the value taken
// (the messages of a definition that defines nothing).
void definition_begins();
void definition_names_earlier(int row);
void definition_names_another(); // a name before the "=" after another
void define_constant();
// A "#" line that holds no directive word in upper case: a warning for the
// first word that is one in another case.
void directive_case_warnings(std::string_view text);

void reset_translate();

} // namespace vpx
