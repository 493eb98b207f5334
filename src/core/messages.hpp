// The messages of a run about its source, and the translator's own stops:
// one table holds each text once with its kind, and report() prints it,
// counts it and, for a stop, ends the run.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/strval.hpp"

namespace vpx {

enum class Message {
    // errors and warnings of a source line
    LINE_TOO_LONG, CONTROL_CHARACTER_LINE, CONTROL_CHARACTER_CODE, MISSING_END_QUOTE, BAD_AMPERSAND,
    INVALID_OCTAL, DOLLAR_IN_LABEL, LINE_TOO_LONG_FOR_COCO, LINE_NUMBER_TOO_LARGE, DUPLICATE_LABEL,
    HIGH_BYTE_IN_STRING,
    // warnings for likely mistakes
    JUMP_TARGET_NOT_LABEL, NUMBER_AND_NAME_TOGETHER, LABEL_IS_KEYWORD, LABEL_IS_LINE_NUMBER,
    LABEL_FOLLOWED_BY_EQUALS, LABEL_USED_AS_VALUE, JUMP_TO_UNWRITTEN_LINE, KEYWORD_AS_VARIABLE,
    NEW_NAME_IN_STRING, LOWER_CASE_IN_DRAW_PLAY, PRINTED_STRING_CHANGED, STATEMENT_BEGINS_WITH_NAME,
    QUESTION_MARK_IN_COLUMN_ONE,
    // constants and directive lines
    CONSTANT_OUT_OF_RANGE, CONSTANT_NOT_A_VALUE, CONSTANT_TYPE, CONSTANT_DEFINED_TWICE, CONSTANT_USED_BEFORE,
    CONSTANT_TOO_DEEP, CONSTANT_NAME_KEYWORD, CONSTANT_NAME_NUMBER, CONSTANT_NAME_LABEL, CONSTANT_NO_EQUALS,
    CONSTANT_NO_END_QUOTE, CONSTANT_DIVIDES_BY_ZERO, CONSTANT_ASSIGNED, DIRECTIVE_CASE,
    // warnings of an import (volpex --import), about a line of the numbered program
    IMPORT_NO_NUMBER, IMPORT_NUMBER_TOO_LARGE, IMPORT_MISSING_LINE, IMPORT_NAME_IN_STRING, IMPORT_KEYWORD_WITH_DOLLAR,
    IMPORT_LINE_TOO_LONG_FOR_COCO,
    // fatal stops
    TOO_MANY_LINES, TOO_MANY_VARIABLES, LINE_TOO_LONG_TO_TRANSLATE, NEXT_WITHOUT_FOR,
    RETURN_WITHOUT_GOSUB_EMPTY, RETURN_WITHOUT_GOSUB,
    COUNT
};

enum class MessageKind {
    ERROR,   // counted in ERRORS
    WARNING, // counted in WARNINGS
    REPORT,  // printed, not counted
    STOP,    // printed, then the run stops (fatal_stop)
};

// A message's text is printed as it stands, except for these conversions:
// "%L" is the number of the source line (run.LINE_NUMBER), "%N" a source
// line's number handed to report() as the next value, "%d" the next number
// and "%P" the next number as a position on the line, "%s" the next text,
// written byte for byte (a value may hold any byte), "%q" the next text as a
// quote of the source: at most QUOTE_LIMIT characters of it, then "...", a
// byte below 32 or over 126 written \xHH. The README names each
// message in its own words: the line number as N and every value by what it
// stands for.
//
// A text that begins with "%L " or "%N " is about a source line. With -e
// (options.editor) it is written in the form editors read:
// "SOURCE:LINE: error: TEXT" ("warning" for a warning, "note" for a report,
// ":COL" after LINE where the text has a "%P"), TEXT without the line number.
inline constexpr std::size_t QUOTE_LIMIT = 60;

struct MessageText {
    const char* text;
    MessageKind kind;
    const char* readme;
};

const MessageText& message_text(Message m);

// One value of a message: a number or a text.
struct MessageValue {
    bool is_text;
    long long number;
    std::string_view text;

    template <std::integral N>
    MessageValue(N n) : is_text(false), number(static_cast<long long>(n)) {}
    MessageValue(std::string_view t) : is_text(true), number(0), text(t) {}
    MessageValue(const StrVal& v) : MessageValue(v.view()) {}
};

// A message as a translation on memory hands it back: the source line it is
// about (0 for none), its kind, its text as the console shows it (without
// the line number and the line end), and the text it names (its last text
// value: a name, a word, a quote of the source), empty when it names none.
struct SourceMessage {
    long long line = 0;
    int column = 0; // where the text it names stands on its line (from 1; 0 when it is not found there)
    MessageKind kind = MessageKind::REPORT;
    std::string text;
    std::string names;
};
// Where the messages of a run are also kept, when a translation on memory
// asks for them (nullptr: only printed).
extern std::vector<SourceMessage>* message_record;

// Prints the message with its values, then counts it by its kind (in
// run.ERRORS or run.WARNINGS); a stop ends the run after the print.
void report(Message m, std::initializer_list<MessageValue> values = {});
// report() of a stop, for the callers that must be seen not to go on.
[[noreturn]] void report_stop(Message m, std::initializer_list<MessageValue> values = {});

} // namespace vpx
