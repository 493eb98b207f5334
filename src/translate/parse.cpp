// Statement translation on the literal path: the points of a code line's
// statements, word by word, each announced to the trace; and the helpers
// that the line translator (line.cpp) shares with them.
#include <cstring>
#include <string>
#include <string_view>

#include "core/run.hpp"
#include "core/points.hpp"
#include "trace/frames.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"
#include "xref/xref.hpp"

namespace vpx {

Translation translation;


namespace {
const StrVal EMPTY{};
const FixedText DOLLAR = literal("$");
const FixedText FN = literal("FN");

int line_char(int pos) { return pos >= 1 && pos <= line.IN_LINE_S.len ? code_of(line.IN_LINE_S.at(pos)) : -1; }
bool is_exponent(int c) { return c == 'E' || c == 'e'; }
} // namespace

// The whole number that the word at NUMBER_START belongs to, as BASIC writes
// it: a point before or after the digits and a signed exponent are part of
// it (2.5, .5, 1E+5). Leaves the text in NUMBER_TEXT_S, its last position in
// the return value, and the character before it in NUMBER_LAST_CH.
int number_literal() {
    int first = translation.NUMBER_START;
    int last = translation.NUMBER_START + scan.VLSTRING_S.len - 1;
    bool point = false;
    bool exponent = false;
    for (int i = 0; i < scan.VLSTRING_S.len; ++i) exponent = exponent || is_exponent(scan.VLSTRING_S.buf[i]);
    if (line_char(first - 1) == ASC_PERIOD) {
        --first;
        point = true;
    }
    if (!point && !exponent && line_char(last + 1) == ASC_PERIOD) {
        ++last;
        point = true;
        while (is_digit(line_char(last + 1)) || is_exponent(line_char(last + 1))) {
            exponent = exponent || is_exponent(line_char(last + 1));
            ++last;
        }
    }
    if (is_exponent(line_char(last)) && (line_char(last + 1) == ASC_PLUS || line_char(last + 1) == ASC_MINUS) &&
        is_digit(line_char(last + 2))) {
        last += 2;
        while (is_digit(line_char(last + 1))) ++last;
    }
    translation.NUMBER_TEXT_S.len = last - first + 1;
    for (int pos = first; pos <= last; ++pos) {
        const char c = line.IN_LINE_S.at(pos);
        translation.NUMBER_TEXT_S.buf[pos - first] = c == 'e' ? 'E' : c;
    }
    if (first < translation.NUMBER_START) translation.NUMBER_LAST_CH = first > 1 ? line_char(first - 1) : ASC_TILDE;
    return last;
}

// Whether a row found (0 for none) is a constant's, or a variable's whose
// uses a later #CONSTANT line made the constant's.
bool is_constant_use(int row) {
    if (row == 0) return false;
    if (tables.moved_to_row[row] != 0) row = tables.moved_to_row[row];
    return tables.constant_row[row];
}

// The word just taken as the source writes it.
const StrVal& word_as_written() { return mid_S(temp_S, line.IN_LINE_S, translation.NUMBER_START, scan.VLSTRING_S.len); }

Point PARSE_LINE() {
    ST(335);
    call(20, PREPARE_LINE_NUMBER, line_number_text);
    ST(336);
    let_or_stop(336, line.OUTPUT_STRING_S, tables.LN__S);
    ST(337);
    let_or_stop(337, tables.CONSTANT_NAME_S, EMPTY);
    ST(338);
    tables.CONSTANT_INDEX = 0;
    ST(339);
    line_state_begins();
    ST(340);
    return Point::PARSE_CONTINUE;
}

void line_state_begins() {
    translation.EQUALS_FOUND = FALSE;
    translation.CONSTANT_VALUE_END = 0;
    jump_list_ends();
    translation.keyword_end = -1;
    translation.unpacked_length = 0;
    if (line.DEF_CONSTANT == TRUE) definition_begins();
}

Point PARSE_CONTINUE() {
    ST(341);
    if (scan.IN_LINE_CH < 0) return Point::OUTPUT_LINE;
    ST(342);
    if (is_upper(scan.IN_LINE_CH)) return Point::LABEL_OR_VARIABLE;
    ST(343);
    if (is_lower(scan.IN_LINE_CH)) return Point::LABEL_OR_VARIABLE;
    ST(344);
    if (is_digit(scan.IN_LINE_CH)) return Point::LABEL_OR_VARIABLE;
    ST(345);
    if (scan.IN_LINE_CH == ASC_UNDERSCORE) return Point::LABEL_OR_VARIABLE;
    ST(346);
    if (scan.IN_LINE_CH == ASC_DOUBLE_QUOTE) return Point::HAVE_QUOTED_STRING;
    if (line.DATA_LINE == TRUE) {
        // Only a DATA statement runs this statement: its other characters are data.
        ST(351);
        return Point::DATA_CHARACTER;
    }
    if (scan.IN_LINE_CH == ASC_SINGLE_QUOTE) {
        // Only a comment runs this statement.
        ST(410);
        return Point::HAVE_APOSTROPHE;
    }
    ST(347);
    if (scan.IN_LINE_CH == ASC_AMPERSAND) return Point::HEX_OR_OCTAL;
    ST(348);
    ST(349);
    if (scan.IN_LINE_CH == ASC_EQUALS) {
        translation.EQUALS_FOUND = TRUE;
        equals_read(line.OUTPUT_STRING_S.view());
    }
    if (scan.IN_LINE_CH == ASC_COLON) jump_list_ends();
    ST(350);
    ST(352);
    if (scan.IN_LINE_CH == ASC_BLANK && scan.LAST_CH == ASC_BLANK) return Point::PARSE_GET_NEXT_CH;
    ST(353);
    ST(354);
    join_or_stop(354, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.IN_LINE_CH_S);
    ST(355);
    return Point::PARSE_GET_NEXT_CH;
}

Point PARSE_GET_NEXT_CH() {
    ST(356);
    call_GET_IN_LINE_CHAR(21);
    ST(357);
    return Point::PARSE_CONTINUE;
}

// Whether the word, found in no table, is FN glued to a function's name:
// the CoCo takes every word of code that begins with FN for FN and a name,
// before the function's DEF as after it (from Extended Color BASIC on,
// which brought FN). On a #CONSTANT line the word is
// the name defined (which define_constant refuses) or a name of the value.
bool is_glued_fn() {
    const std::string_view word = scan.VLSTRING_S.view();
    return word.size() > 2 && word.starts_with("FN") && line.DEF_CONSTANT != TRUE &&
           options.target >= BasicLevel::EXTENDED; // Color BASIC has no FN
}

namespace {

// Statements 378-387: a new name, a constant on a definition line, else a
// variable (which GET_NEW_2CH goes on with).
Point new_name() {
    // On a definition line only the name before the "=" is entered: the
    // words of the value are earlier constants or no value.
    if (line.DEF_CONSTANT == TRUE) {
        if (translation.EQUALS_FOUND == TRUE) return Point::PARSE_CONTINUE;
        definition_names_another(); // the last name before the "=" is the one defined
    }
    enter_row(378, scan.VLSTRING_S);
    xref_name_entered(tables.VARIABLE_NAMES_COUNT);
    ST(383);
    if (line.DEF_CONSTANT != TRUE) return Point::GET_NEW_2CH;
    tables.constant_row[tables.VARIABLE_NAMES_COUNT] = true;
    ST(384);
    let_or_stop(384, tables.CONSTANT_NAME_S, scan.VLSTRING_S);
    ST(385);
    tables.CONSTANT_INDEX = tables.VARIABLE_NAMES_COUNT;
    translation.definition_name_end = scan.IN_LINE_CHAR_COUNTER;
    ST(386);
    ST(387);
    return Point::PARSE_CONTINUE;
}

// A word found in no table: USR or DEFUSR with its digit (a keyword), FN and
// a function's name (GLUED_FN), else a new name.
[[gnu::noinline]] Point enter_name() {
    if (is_usr_with_digit(scan.VLSTRING_S.view())) [[unlikely]] {
        // Only USR0 and the like run this statement.
        ST(377);
        return Point::HAVE_KEYWORD;
    }
    if (is_glued_fn()) [[unlikely]] {
        // Only FN glued to a function's name runs this statement.
        ST(620);
        return Point::GLUED_FN;
    }
    return new_name();
}

} // namespace

Point LABEL_OR_VARIABLE() {
    ST(359);
    ++line.VLSTRING_COUNT;
    translation.NUMBER_LAST_CH = scan.LAST_CH;
    translation.NUMBER_START = scan.IN_LINE_CHAR_COUNTER;
    ST(360);
    call_GET_VLSTRING(22);
    ST(361);
    ST(362);
    call_CHECK_IF_NUMBER(23);
    if (line.DATA_LINE == TRUE) {
        // Only a DATA statement runs this statement: its words are data.
        ST(358);
        return Point::DATA_ITEM;
    }
    ST(363);
    if (scan.IS_NUMBER == TRUE) return Point::HAVE_NUMBER;
    ST(364);

    // Each lookup that finds the word leaves by a jump and keeps its loop frame.
    const LookupWord word(scan.VLSTRING_S);
    ST(365);
    if (lookup_loop(Table::KEYWORDS, word, 24, tables.KEYWORD_TABLE_COUNTER, tables.KEYWORD_TABLE_START,
                    tables.KEYWORD_TABLE_COUNT, 366, 367, [](int row) { return tables.KEYWORD_TABLE_S[row].view(); }))
        return Point::HAVE_KEYWORD;
    ST(368);
    ST(369);
    if (lookup_loop(Table::LABELS, word, 26, tables.LINE_LABEL_COUNTER, tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT,
                    370, 371, [](int row) { return tables.LINE_LABELS_S.text(row, tables.VARIABLE_NAMES_NAME); }))
        return Point::HAVE_LINE_LABEL;
    ST(372);
    ST(373);
    if (lookup_loop(Table::VARIABLES, word, 28, tables.VARIABLE_NAMES_COUNTER, tables.VARIABLE_NAMES_START,
                    tables.VARIABLE_NAMES_COUNT, 374, 375,
                    [](int row) { return tables.VARIABLE_NAMES_S.text(row, tables.VARIABLE_NAMES_NAME); }))
        return Point::HAVE_VARIABLE;
    ST(376);

    return enter_name();
}

Point GET_NEW_2CH() {
    ST(390);
    call(30, GET_NEW_2CH_VARIABLE, new_2ch_name);
    ST(391);
    ST(392);
    let_or_stop(392, replacement(tables.VARIABLE_NAMES_COUNT), tables.NEW_2CH_VARIABLE_S);
    ST(393);
    tables.VARIABLE_NAMES_COUNTER = tables.VARIABLE_NAMES_COUNT;
    ST(394);
    ST(395);
    if (scan.LAST_CH != ASC_DOLLAR) return Point::HAVE_VARIABLE;
    ST(396);
    join_or_stop(396, replacement(tables.VARIABLE_NAMES_COUNT), tables.NEW_2CH_VARIABLE_S, DOLLAR);
    ST(397);
    return Point::HAVE_VARIABLE;
}

Point HAVE_KEYWORD() {
    jump_keyword(scan.VLSTRING_S);
    ST(399);
    ST(401);
    if (line.DATA_LINE == TRUE) return Point::HAVE_DATA_LINE;
    ST(402);
    if (scan.VLSTRING_S == "REM") return Point::HAVE_REM;
    ST(403);
    if (scan.VLSTRING_S == "LET") return Point::HAVE_LET;
    ST(404);
    if (scan.VLSTRING_S == "DATA") line.DATA_LINE = TRUE;
    ST(405);
    if (scan.VLSTRING_S == "CONSTANT") return Point::PARSE_CONTINUE;
    return Point::HAVE_DATA_LINE;
}

Point HAVE_DATA_LINE() {
    ST(406);
    join_or_stop(406, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.VLSTRING_S);
    keyword_written(tables.KEYWORD_TABLE_COUNTER, line.OUTPUT_STRING_S.len);
    ST(407);
    ST(408);
    return Point::PARSE_CONTINUE;
}

// A "'" outside a quoted string and a DATA statement: the CoCo's short REM.
// It is written, and the rest of the line is left out as after REM.
Point HAVE_APOSTROPHE() {
    // A #CONSTANT line's value ends there, as at a REM.
    if (line.DEF_CONSTANT == TRUE) translation.definition_value_end = scan.IN_LINE_CHAR_COUNTER - 1;
    ST(411);
    const bool written = comment_met(CommentKind::APOSTROPHE, scan.IN_LINE_CHAR_COUNTER);
    ST(412);
    return written ? Point::OUTPUT_LINE : Point::PASS2_CONTINUE;
}

// Only blanks written after the line number: a REM that opens its line (a `?`
// or a string before it is a statement, and the line is written).
bool nothing_before_rem() {
    const std::string_view written = line.OUTPUT_STRING_S.view().substr(static_cast<std::size_t>(tables.LN__S.len));
    return written.find_first_not_of(' ') == std::string_view::npos;
}

Point HAVE_REM() {
    if (line.DEF_CONSTANT == TRUE) translation.definition_value_end = translation.NUMBER_START - 1;
    ST(413);
    const bool leaves_out = !options.remarks && line.VLSTRING_COUNT == 1 && nothing_before_rem();
    if (leaves_out) return Point::PASS2_CONTINUE;
    ST(414);
    comment_met(CommentKind::REM, translation.NUMBER_START - 1 + 3);
    ST(415);
    return Point::OUTPUT_LINE;
}

Point HAVE_LET() {
    ST(418);
    if (scan.IN_LINE_CH == ASC_BLANK) return Point::PARSE_GET_NEXT_CH;
    ST(419);
    return Point::PARSE_CONTINUE;
}

Point HAVE_LINE_LABEL() {
    ST(421);
    ST(423);
    join_or_stop(423, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, tables.LINE_LABELS_S[tables.LINE_LABEL_COUNTER].cell(tables.LINE_LABELS_NUMBER));
    label_written(line.OUTPUT_STRING_S.view(), tables.LINE_LABELS_S[tables.LINE_LABEL_COUNTER].cell(tables.LINE_LABELS_NUMBER).len);
    xref_label_used(tables.LINE_LABEL_COUNTER);
    ST(424);
    return Point::PARSE_CONTINUE;
}

Point HAVE_NUMBER() {
    ST(426);
    if (line.DEF_CONSTANT != TRUE) return Point::ADD_NUMBER;
    ST(427);
    if (tables.CONSTANT_INDEX == 0) return Point::ADD_NUMBER;
    ST(428);
    if (translation.EQUALS_FOUND != TRUE) return Point::ADD_NUMBER;
    ST(429);
    ST(430);
    let_or_stop(430, translation.NUM_PREFIX_S, EMPTY);
    const int literal_end = number_literal();
    ST(431);
    if (translation.NUMBER_LAST_CH == ASC_MINUS) let_or_stop(431, translation.NUM_PREFIX_S, literal("-"));
    ST(432);
    if (translation.NUMBER_LAST_CH == ASC_PLUS) let_or_stop(432, translation.NUM_PREFIX_S, literal("+"));
    ST(433);
    ST(434);
    // The later words of a number already stored whole (the 5 of 2.5) store nothing.
    if (translation.NUMBER_START > translation.CONSTANT_VALUE_END) {
        join_or_stop(434, replacement(tables.CONSTANT_INDEX), translation.NUM_PREFIX_S, translation.NUMBER_TEXT_S);
        translation.CONSTANT_VALUE_END = literal_end;
    }
    ST(435);
    return Point::PARSE_CONTINUE;
}

Point ADD_NUMBER() {
    ST(438);
    number_written(scan.VLSTRING_S, line.OUTPUT_STRING_S.view());
    join_or_stop(438, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.VLSTRING_S);
    ST(439);
    return Point::PARSE_CONTINUE;
}

Point HAVE_VARIABLE() {
    ST(441);
    if (line.DEF_CONSTANT == TRUE) {
        definition_names_earlier(tables.VARIABLE_NAMES_COUNTER, scan.IN_LINE_CHAR_COUNTER);
        return Point::PARSE_CONTINUE;
    }
    ST(442);
    ST(444);
    const int before = line.OUTPUT_STRING_S.len;
    if (tables.special_row[tables.VARIABLE_NAMES_COUNTER]) [[unlikely]] {
        int row = tables.VARIABLE_NAMES_COUNTER;
        const Text text = use_of_row(row, line.OUTPUT_STRING_S.view());
        tables.VARIABLE_NAMES_COUNTER = row;
        join_or_stop(444, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, text);
    } else {
        join_or_stop(444, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, replacement(tables.VARIABLE_NAMES_COUNTER));
    }
    variable_written(tables.VARIABLE_NAMES_COUNTER, line.OUTPUT_STRING_S.view(), line.OUTPUT_STRING_S.len - before);
    xref_name_used(tables.VARIABLE_NAMES_COUNTER);
    ST(445);
    return Point::PARSE_CONTINUE;
}

Point HAVE_QUOTED_STRING() {
    jump_list_ends();
    ST(447);
    call_GET_QSTRING(31);
    string_read(line.OUTPUT_STRING_S.view(), scan.IN_LINE_CHAR_COUNTER);
    ST(448);
    if (line.DEF_CONSTANT != TRUE) return Point::ADD_QUOTED;
    ST(449);
    if (tables.CONSTANT_INDEX == 0) return Point::ADD_QUOTED;
    ST(450);
    if (translation.EQUALS_FOUND != TRUE) return Point::ADD_QUOTED;
    ST(451);
    ST(452);
    let_or_stop(452, replacement(tables.CONSTANT_INDEX), scan.QSTRING_S);
    translation.definition_strings.emplace_back(scan.QSTRING_S.view());
    ST(453);
    return Point::PARSE_CONTINUE;
}

Point ADD_QUOTED() {
    ST(457);
    join_or_stop(457, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.QSTRING_S);
    ST(458);
    return Point::PARSE_CONTINUE;
}

// DATA_ITEM: a word of a DATA statement, by the steps of data_word.
Point DATA_ITEM() {
    ST(607);
    if (scan.IS_NUMBER != TRUE) {
        const LookupWord word(scan.VLSTRING_S);
        ST(608);
        if (keyword_row(word) == 0) {
            ST(609);
            tables.LINE_LABEL_COUNTER = label_row(word);
            ST(610);
            if (tables.LINE_LABEL_COUNTER != 0) return Point::HAVE_LINE_LABEL;
            ST(611);
            tables.VARIABLE_NAMES_COUNTER = variable_row(word);
            ST(612);
            if (is_constant_use(tables.VARIABLE_NAMES_COUNTER))
                return Point::HAVE_VARIABLE;
        }
    }
    ST(613);
    join_or_stop(613, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, word_as_written());
    ST(614);
    return Point::PARSE_CONTINUE;
}

Point DATA_CHARACTER() {
    ST(616);
    if (scan.IN_LINE_CH == ASC_COLON) {
        line.DATA_LINE = FALSE;
        jump_list_ends();
    }
    ST(618);
    join_or_stop(618, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.IN_LINE_CH_S);
    ST(619);
    return Point::PARSE_GET_NEXT_CH;
}

// GLUED_FN: FN written out, then the function's name: a keyword or number as
// it stands, else a name (its replacement, or a new name; a label of the
// same name is not looked at).
Point GLUED_FN() {
    ST(621);
    ST(622);
    join_or_stop(622, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, FN);
    ST(623);
    scan.VLSTRING_S.len -= 2;
    std::memmove(scan.VLSTRING_S.buf, scan.VLSTRING_S.buf + 2, static_cast<std::size_t>(scan.VLSTRING_S.len));
    translation.NUMBER_START += 2;
    ST(624);
    const std::string_view name = scan.VLSTRING_S.view();
    const LookupWord word(scan.VLSTRING_S);
    if (name.find_first_not_of("0123456789E") != std::string_view::npos && keyword_row(word) == 0) {
        ST(625);
        tables.VARIABLE_NAMES_COUNTER = variable_row(word);
        ST(626);
        if (tables.VARIABLE_NAMES_COUNTER != 0) return Point::HAVE_VARIABLE;
        ST(627);
        return new_name();
    }
    ST(628);
    join_or_stop(628, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.VLSTRING_S);
    return Point::PARSE_CONTINUE;
}

void reset_translate() { translation = {}; }

} // namespace vpx
