// Line translation state shared by classification, statements and literals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/run.hpp"
#include "core/strval.hpp"
#include "io/reader.hpp"
#include "scan/cursor.hpp"
#include "tables/tables.hpp"

namespace vpx {

// Position of the word text in `text` searched from its last fit back to the
// second character; 0 when it is not there (the first character is never looked at).
int instr(std::string_view text, std::string_view word);

// Where the word being taken stands for a jump: in the list of a GOTO or a
// GOSUB, or right after THEN, ELSE, RUN or RESTORE.
enum class JumpPlace : unsigned char { NONE, LIST, AFTER_KEYWORD };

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
    // After THEN, ELSE, RUN and RESTORE it is open as AFTER_KEYWORD, for the
    // word that stands right after the keyword.
    JumpPlace jump_list_open = JumpPlace::NONE;
    // The last keyword met on the line, and its number among the line's
    // words: TO or SUB right after GO, and a word right after DEF; OTHER after
    // a ":" or a quoted string.
    KeywordKind last_keyword = KeywordKind::OTHER;
    int last_keyword_word = 0;
    bool line_number_label_said = false; // "Label is a line number", once a run
    // Pass 1: the start of the line, some lines ahead of the reader, whose
    // label's index slot was fetched last (nullptr: none yet).
    const char* label_fetched_at = nullptr;
    // The last keyword written on the output line: the position after it and
    // its row (-1: none on this line).
    int keyword_end = -1;
    int keyword_row = 0;
    // The jumps to line numbers of pass 2, checked when it ends against the
    // lines written (a bit a line number).
    struct NumberJump {
        long long line;
        long long target; // -1: more than any line number
        std::string text;
    };
    std::vector<NumberJump> number_jumps;
    std::vector<std::uint64_t> written_lines;
    // A #CONSTANT line: the row of an earlier name that the line defines
    // again (a constant, or a variable used before), where its name ends
    // (the position after it), where a REM ends the value (0: at the line's
    // end), and the quoted strings of the value as the scan made them.
    int defined_again_row = 0;
    int definition_name_end = 0;
    int definition_value_end = 0;
    std::vector<std::string> definition_strings;
    // -p: the length of the output line as it would be without -p, when its
    // comment made it longer (0: the same line): that line stands in the
    // output buffer, the packed line its first part (for the saving the
    // console tells).
    int unpacked_length = 0;
};
extern Translation translation;

// Whether the word being taken comes right after the keyword of that kind.
inline bool right_after(KeywordKind kind) {
    return translation.last_keyword == kind && translation.last_keyword_word == line.VLSTRING_COUNT - 1;
}
// At every keyword outside a DATA statement, by its kind: GOTO and GOSUB
// open the jump list, and so do TO and SUB as the word right after GO (GO TO
// and GO SUB, the CoCo's GOTO and GOSUB written apart); THEN, ELSE, RUN and
// RESTORE open it for the word after them.
inline void keyword_met(KeywordKind kind) {
    JumpPlace place = kind == KeywordKind::JUMP        ? JumpPlace::LIST
                      : kind == KeywordKind::LINE_JUMP ? JumpPlace::AFTER_KEYWORD
                                                       : JumpPlace::NONE;
    if (kind == KeywordKind::AFTER_GO) [[unlikely]]
        place = right_after(KeywordKind::GO) ? JumpPlace::LIST : JumpPlace::NONE;
    translation.jump_list_open = place;
    translation.last_keyword = kind;
    translation.last_keyword_word = line.VLSTRING_COUNT;
}
void jump_keyword(const StrVal& keyword); // the same, by the keyword's text
inline void jump_list_ends() {
    translation.jump_list_open = JumpPlace::NONE;
    translation.last_keyword = KeywordKind::OTHER;
}
// A keyword written on the output line, which now ends at `end`.
inline void keyword_written(int row, int end) {
    translation.keyword_row = row;
    translation.keyword_end = end;
}

// Whether the last keyword written ends `before`, or ends it with a blank after it.
inline bool keyword_ends(std::string_view before) {
    const std::ptrdiff_t end = translation.keyword_end;
    const auto n = static_cast<std::ptrdiff_t>(before.size());
    return end == n || (end >= 0 && end == n - 1 && before.back() == ' ');
}
// A name written as a variable (a two-letter name, `length` characters) on
// the output line, which `written` holds up to its end: the warnings for a
// jump to it and for a number run into it, when they apply.
void variable_warnings(int row, std::string_view written, int length);
// A name (a variable's or a constant's) written where a statement may begin
// (`before` holds the output line before it): at the line's start, after a
// ":", or right after THEN or ELSE. Such a statement must assign to a
// variable: the warning for a name that no "=" follows (after subscripts),
// the error for an assignment to a constant. The same error for a constant
// right after FOR.
void statement_name(int row, std::string_view before);
inline bool statement_may_begin(std::string_view before) {
    std::size_t n = before.size();
    const auto number = static_cast<std::size_t>(tables.LN__S.len);
    if (n > number && before[n - 1] == ' ') --n;
    return n <= number || before[n - 1] == ':' ||
           ((translation.jump_list_open == JumpPlace::AFTER_KEYWORD || translation.last_keyword == KeywordKind::FOR) &&
            keyword_ends(before));
}
inline void variable_written(int row, std::string_view written, int length) {
    if ((translation.jump_list_open != JumpPlace::NONE || tables.runs_together_row[row]) && !tables.constant_row[row])
        [[unlikely]]
        variable_warnings(row, written, length);
    const std::string_view before = written.substr(0, written.size() - static_cast<std::size_t>(length));
    if (statement_may_begin(before)) [[unlikely]]
        statement_name(row, before);
}
// A label written as its line number; `written` holds the line up to its end.
// In a jump list, or right after a keyword that takes a line number, it is one.
void label_as_value(std::string_view written);
// A number written in a jump list or after THEN, ELSE, RUN or RESTORE;
// `before` holds the output line before it.
void jump_number(const StrVal& number, std::string_view before);
inline void number_written(const StrVal& number, std::string_view before) {
    if (translation.jump_list_open != JumpPlace::NONE) [[unlikely]]
        jump_number(number, before);
}
// An "=" about to be written after `before`: a keyword right before it that
// begins a statement is a keyword used as a variable.
void keyword_before_equals(std::string_view before);
inline void equals_read(std::string_view before) {
    if (keyword_ends(before)) [[unlikely]]
        keyword_before_equals(before);
}
// A quoted string read (scan.QSTRING_S), to be written after `before`.
void draw_play_string();
// A string whose names were replaced: a warning when PRINT, ? or INPUT
// prints it, since its text on the screen is not the source's.
void changed_string(std::string_view before, int end);
// `end`: the position after the string's last character read.
inline void string_read(std::string_view before, int end) {
    if (keyword_ends(before) && tables.draw_play_keyword[translation.keyword_row]) [[unlikely]] {
        draw_play_string();
        return; // the string of DRAW or PLAY, which no PRINT shows
    }
    if (scan.qstring_changed) [[unlikely]]
        changed_string(before, end);
}
inline void label_written(std::string_view written, int number_length) {
    if (translation.jump_list_open == JumpPlace::LIST) [[likely]]
        return; // in the list of a GOTO or GOSUB
    const std::string_view before = written.substr(0, written.size() - static_cast<std::size_t>(number_length));
    if (keyword_ends(before) && tables.line_number_keyword[translation.keyword_row]) [[likely]]
        return;
    label_as_value(before);
}
// The label of a label line in pass 2, right after GET_VLSTRING took it:
// followed by "=", it was meant as a variable.
// `after` is the position the label's scan read last (past the label and a
// "$" after it, as far as past_name(1) tells it).
void label_line_warnings(const StrVal& label, const StrVal& text, int after);
// Pass 2: its start (the lines of pass 1 counted), each line written, its end
// (the jumps to lines that were not written reported).
void jumps_pass2_begins(long long lines);
inline void line_written(long long number) {
    if (number >= 1 && static_cast<std::size_t>(number >> 6) < translation.written_lines.size()) [[likely]]
        translation.written_lines[static_cast<std::size_t>(number >> 6)] |= std::uint64_t{1} << (number & 63);
}
void jumps_pass2_ends();

// Pass 1 on the fast path, a label line in the reader's buffer (peeked):
// when its label is new and draws no message, it is taken without reading
// the line (its row made, the reader past the line); false: the line is
// left unread, to be read and taken in full.
bool pass_label_line(const LinePeek& peek);

// A label taken in pass 1: the warnings for a label that is a keyword (not
// on a control line) and, once a run, for a label that is a line number.
void label_warnings(const StrVal& word, const StrVal& text);

// A #CONSTANT line: its state set at PARSE_LINE, an earlier name met as the
// line's name (a row of the variable table), and at its end the value taken
// (the messages of a definition that defines nothing).
void definition_begins();
void definition_names_earlier(int row, int name_end); // name_end: the position after the name
void definition_names_another(); // a name before the "=" after another
void define_constant();
// A "#" line that holds no directive word in upper case: a warning for the
// first word that is one in another case.
void directive_case_warnings(std::string_view text);

// The kind of a line, as its first character tells it (COLUMN_ONE).
enum class LineKind : unsigned char { DIRECTIVE, CODE, COMMENT, LABEL };
LineKind line_kind(int first);
// A comment line (a line of LineKind::COMMENT): in pass 1 the warning for a
// "?" in column one.
void comment_line(std::string_view text);
// A "#" line's directive words taken (VOLPEX_COMMAND's work): true when the
// line defines a constant (DEF_CONSTANT set), which is translated as a code
// line; in pass 2 a line with no directive word in upper case is warned of.
bool take_directives(std::string_view text);
// A label in column one, from the cursor of COLUMN_ONE's read (the work of
// LINE_LABEL and LINE_LABEL_GOOD): taken, warned of, and in pass 1 entered
// in the label table (a duplicate is an error); the cursor is left past it,
// where pass 2 goes on with the line as a code line.
void take_label(Cursor& c);

// The line translator (translate/line.cpp), on the fast path: the rest of
// the line from the cursor translated onto the output line; false when the
// line is left out (a REM with only blanks before it).
bool translate_line(const Cursor& from);
// The statements' helpers both translators share (translate/parse.cpp):
// the whole number the word at NUMBER_START belongs to (its text in
// NUMBER_TEXT_S, its last position returned), whether a row found is a
// constant's use, the word as the source writes it, whether only blanks are
// written after the line number, whether the word is FN glued to a
// function's name (any word of code that begins with FN).
int number_literal();
bool is_constant_use(int row);
const StrVal& word_as_written();
bool nothing_before_rem();
bool is_glued_fn();

// A comment met on a code line (translate/comments.cpp, for both
// translators): REM or ', with its text beginning at `text_at` (0-based) in
// the source line. On the output line, whose length is what is written, the
// comment's keyword is written (with its text under -r), or left out with
// the blanks before it where the statement before it is complete; false when
// the whole line is left out (only blanks written after its number, and no
// label: a REM on such a line, an apostrophe on an indented line).
enum class CommentKind : unsigned char { REM, APOSTROPHE };
bool comment_met(CommentKind kind, int text_at);

// PARSE_LINE's work: the output line begun with the line's number, the
// line's translation state set afresh (line_state_begins: the part after
// the constant's name and index).
void line_state_begins();
// Inline: it begins every line, and its copy of the number's text is read
// right after the number's store (see next_line_number_text).
[[gnu::always_inline]] inline void output_line_begins() {
    next_line_number_text();
    let_or_stop(336, line.OUTPUT_STRING_S, tables.LN__S);
    tables.CONSTANT_NAME_S.len = 0;
    tables.CONSTANT_INDEX = 0;
    line_state_begins();
}

void reset_translate();

} // namespace vpx
