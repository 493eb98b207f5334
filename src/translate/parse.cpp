// Statement translation: the output line of a code line, word by word.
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
const StrVal DOLLAR = literal("$");
const StrVal REM = literal("REM");


int line_char(int pos) { return pos >= 1 && pos <= line.IN_LINE_S.len ? code_of(line.IN_LINE_S.at(pos)) : -1; }
bool is_exponent(int c) { return c == 'E' || c == 'e'; }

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
} // namespace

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
    translation.EQUALS_FOUND = FALSE;
    translation.CONSTANT_VALUE_END = 0;
    jump_list_ends();
    ST(340);
    return Point::PARSE_CONTINUE;
}

namespace {
// The characters PARSE_CONTINUE copies (or drops, for a second blank): all
// from the blank up but those that begin a word, a string or a literal.
struct PlainChars {
    bool plain[128] = {};
    constexpr PlainChars() {
        for (int c = ASC_BLANK; c < 128; ++c)
            plain[c] = !(is_upper(c) || is_lower(c) || is_digit(c) || c == ASC_UNDERSCORE || c == ASC_DOUBLE_QUOTE ||
                         c == ASC_AMPERSAND);
    }
};
constexpr PlainChars PLAIN_CHARS;
inline bool is_plain(int c) { return c >= 0 && c < 128 && PLAIN_CHARS.plain[c]; }

// The run of plain characters from the current one on, each copied and the
// next one read, with the state held in locals. A read of a character below
// the blank or past the end of the line, and an append that would pass the
// limit, are left to the general steps: the state is stored back first.
void copy_plain_run() {
    int ch = scan.IN_LINE_CH;
    if (!is_plain(ch)) return;
    const char* text = line.IN_LINE_S.buf; // position p is text[p - 1]
    const int length = run.I_LINE_LENGTH;
    char* out = line.OUTPUT_STRING_S.buf;
    int out_len = line.OUTPUT_STRING_S.len;
    int counter = scan.IN_LINE_CHAR_COUNTER;
    int last = scan.LAST_CH;
    bool read_left = false;
    const bool in_jump_list = translation.jump_list_open;
    for (;;) {
        if (ch == ASC_EQUALS) translation.EQUALS_FOUND = TRUE;
        if (in_jump_list && ch == ASC_COLON) jump_list_ends();
        if (!(ch == ASC_BLANK && last == ASC_BLANK)) {
            if (out_len == STRING_LIMIT) break; // the general step reports the overflow
            out[out_len++] = static_cast<char>(ch);
        }
        if (counter >= length || code_of(text[counter]) < ASC_BLANK) {
            read_left = true;
            break;
        }
        if (counter != 0) last = ch;
        ch = code_of(text[counter++]);
        if (!is_plain(ch)) break;
    }
    line.OUTPUT_STRING_S.len = out_len;
    scan.IN_LINE_CHAR_COUNTER = counter;
    scan.LAST_CH = last;
    scan.IN_LINE_CH = ch;
    scan.IN_LINE_CH_S.buf[0] = static_cast<char>(ch);
    scan.IN_LINE_CH_S.len = 1;
    if (read_left) next_char();
}

Point label_or_variable_fast();

// PARSE_CONTINUE and PARSE_GET_NEXT_CH on the fast path, the words that end
// there included: the same tests in the same order and the same reads.
[[gnu::flatten]] Point parse_continue_fast() {
    for (;;) {
        const int c = scan.IN_LINE_CH;
        if (c < 0) return Point::OUTPUT_LINE;
        if (is_upper(c) || is_lower(c) || is_digit(c) || c == ASC_UNDERSCORE) {
            const Point next = label_or_variable_fast();
            if (next != Point::PARSE_CONTINUE) return next;
            continue;
        }
        if (c == ASC_DOUBLE_QUOTE) return Point::HAVE_QUOTED_STRING;
        if (c == ASC_AMPERSAND) return Point::HEX_OR_OCTAL;
        if (c == ASC_EQUALS) translation.EQUALS_FOUND = TRUE;
        if (c == ASC_COLON) jump_list_ends();
        if (!(c == ASC_BLANK && scan.LAST_CH == ASC_BLANK)) join_or_stop(354, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.IN_LINE_CH_S);
        next_char();
        copy_plain_run();
    }
}
} // namespace

Point PARSE_CONTINUE() {
    if (!trace.literal_path) return parse_continue_fast();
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
    ST(347);
    if (scan.IN_LINE_CH == ASC_AMPERSAND) return Point::HEX_OR_OCTAL;
    ST(348);
    ST(349);
    if (scan.IN_LINE_CH == ASC_EQUALS) translation.EQUALS_FOUND = TRUE;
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

namespace {
// Statements 378-387: a new name, a constant on a definition line, else a
// variable (which GET_NEW_2CH goes on with).
[[gnu::noinline]] Point enter_name() {
    enter_row(378, scan.VLSTRING_S);
    xref_name_entered(tables.VARIABLE_NAMES_COUNT);
    ST(383);
    if (line.DEF_CONSTANT != TRUE) return Point::GET_NEW_2CH;
    tables.constant_row[tables.VARIABLE_NAMES_COUNT] = true;
    ST(384);
    let_or_stop(384, tables.CONSTANT_NAME_S, scan.VLSTRING_S);
    ST(385);
    tables.CONSTANT_INDEX = tables.VARIABLE_NAMES_COUNT;
    ST(386);
    ST(387);
    return Point::PARSE_CONTINUE;
}

// LABEL_OR_VARIABLE on the fast path: the word and the number test as the
// routines leave them, the lookups by the index, and the common endings
// (a keyword, a known label or variable, a number to copy) done here, so
// that the line goes on at PARSE_CONTINUE. Any other ending is handed to
// its point.
[[gnu::flatten]] Point label_or_variable_fast() {
    ++line.VLSTRING_COUNT;
    translation.NUMBER_LAST_CH = scan.LAST_CH;
    translation.NUMBER_START = scan.IN_LINE_CHAR_COUNTER;
    scan_word();
    check_number();
    if (scan.IS_NUMBER == TRUE) {
        // HAVE_NUMBER: a constant's value is taken there; any other number is copied.
        if (line.DEF_CONSTANT == TRUE && tables.CONSTANT_INDEX != 0 && translation.EQUALS_FOUND == TRUE) return Point::HAVE_NUMBER;
        join_or_stop(438, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.VLSTRING_S); // ADD_NUMBER
        return Point::PARSE_CONTINUE;
    }
    const LookupWord word(scan.VLSTRING_S);
    if (indexed_find(word.row_in(Table::KEYWORDS), tables.KEYWORD_TABLE_COUNTER, tables.KEYWORD_TABLE_START,
                     tables.KEYWORD_TABLE_COUNT)) {
        // HAVE_KEYWORD
        jump_keyword(scan.VLSTRING_S);
        if (line.DATA_LINE != TRUE) {
            if (scan.VLSTRING_S == "REM") return Point::HAVE_REM;
            if (scan.VLSTRING_S == "LET") return Point::HAVE_LET;
            if (scan.VLSTRING_S == "DATA") line.DATA_LINE = TRUE;
            if (scan.VLSTRING_S == "CONSTANT") return Point::PARSE_CONTINUE;
        }
        join_or_stop(406, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.VLSTRING_S); // HAVE_DATA_LINE
        return Point::PARSE_CONTINUE;
    }
    if (indexed_find(word.row_in(Table::LABELS), tables.LINE_LABEL_COUNTER, tables.LINE_LABEL_START, tables.LINE_LABEL_COUNT)) {
        // HAVE_LINE_LABEL
        join_or_stop(423, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, tables.LINE_LABELS_S[tables.LINE_LABEL_COUNTER].cell[tables.LINE_LABELS_NUMBER]);
        xref_label_used(tables.LINE_LABEL_COUNTER);
        return Point::PARSE_CONTINUE;
    }
    if (indexed_find(word.row_in(Table::VARIABLES), tables.VARIABLE_NAMES_COUNTER, tables.VARIABLE_NAMES_START,
                     tables.VARIABLE_NAMES_COUNT)) {
        // HAVE_VARIABLE
        if (line.DEF_CONSTANT != TRUE) {
            join_or_stop(444, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, replacement(tables.VARIABLE_NAMES_COUNTER));
            variable_written(tables.VARIABLE_NAMES_COUNTER);
            xref_name_used(tables.VARIABLE_NAMES_COUNTER);
        }
        return Point::PARSE_CONTINUE;
    }
    return enter_name();
}
} // namespace

Point LABEL_OR_VARIABLE() {
    if (!trace.literal_path) return label_or_variable_fast();
    ST(359);
    ++line.VLSTRING_COUNT;
    translation.NUMBER_LAST_CH = scan.LAST_CH;
    translation.NUMBER_START = scan.IN_LINE_CHAR_COUNTER;
    ST(360);
    call_GET_VLSTRING(22);
    ST(361);
    ST(362);
    call_CHECK_IF_NUMBER(23);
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
                    370, 371, [](int row) { return tables.LINE_LABELS_S[row].cell[tables.VARIABLE_NAMES_NAME].view(); }))
        return Point::HAVE_LINE_LABEL;
    ST(372);
    ST(373);
    if (lookup_loop(Table::VARIABLES, word, 28, tables.VARIABLE_NAMES_COUNTER, tables.VARIABLE_NAMES_START,
                    tables.VARIABLE_NAMES_COUNT, 374, 375,
                    [](int row) { return tables.VARIABLE_NAMES_S[row].cell[tables.VARIABLE_NAMES_NAME].view(); }))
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
    ST(407);
    ST(408);
    return Point::PARSE_CONTINUE;
}

Point HAVE_REM() {
    ST(413);
    if (line.VLSTRING_COUNT == 1) return Point::PASS2_CONTINUE;
    ST(414);
    join_or_stop(414, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, REM);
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
    join_or_stop(423, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, tables.LINE_LABELS_S[tables.LINE_LABEL_COUNTER].cell[tables.LINE_LABELS_NUMBER]);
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
    join_or_stop(438, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.VLSTRING_S);
    ST(439);
    return Point::PARSE_CONTINUE;
}

Point HAVE_VARIABLE() {
    ST(441);
    if (line.DEF_CONSTANT == TRUE) return Point::PARSE_CONTINUE;
    ST(442);
    ST(444);
    join_or_stop(444, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, replacement(tables.VARIABLE_NAMES_COUNTER));
    variable_written(tables.VARIABLE_NAMES_COUNTER);
    xref_name_used(tables.VARIABLE_NAMES_COUNTER);
    ST(445);
    return Point::PARSE_CONTINUE;
}

Point HAVE_QUOTED_STRING() {
    jump_list_ends();
    ST(447);
    call_GET_QSTRING(31);
    ST(448);
    if (line.DEF_CONSTANT != TRUE) return Point::ADD_QUOTED;
    ST(449);
    if (tables.CONSTANT_INDEX == 0) return Point::ADD_QUOTED;
    ST(450);
    if (translation.EQUALS_FOUND != TRUE) return Point::ADD_QUOTED;
    ST(451);
    ST(452);
    let_or_stop(452, replacement(tables.CONSTANT_INDEX), scan.QSTRING_S);
    ST(453);
    return Point::PARSE_CONTINUE;
}

Point ADD_QUOTED() {
    ST(457);
    join_or_stop(457, line.OUTPUT_STRING_S, line.OUTPUT_STRING_S, scan.QSTRING_S);
    ST(458);
    return Point::PARSE_CONTINUE;
}

void reset_translate() { translation = {}; }

} // namespace vpx
