// GET_QSTRING: a quoted string, copied with the X substitution of string
// variables and string constants.
#include <cstring>

#include "core/messages.hpp"
#include "core/run.hpp"
#include "trace/frames.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"
#include "xref/xref.hpp"

namespace vpx {


namespace {
const FixedText DOLLAR = literal("$");
} // namespace

void GET_QSTRING() {
    qstring();
    do_return();
}

namespace {
// The characters after the cursor's that the copy loop below only copies
// (none of them a quote, an X, an "=", a code below 32 or from 128 up, nor
// the end of the line; a blank only matters when a name after an X was not
// taken), sixteen at a time: copied at once, the cursor on the last of them
// as the loop leaves it after copying them one by one.
void take_plain_run(Cursor& c) {
    for (;;) {
        // The line's text is followed by a NUL and sixteen readable bytes.
        const Lanes b = load_lanes(c.line + c.pos);
        const Lanes special = equal(b, '"') | equal(b | 0x20, 'x') | equal(b, '=') |
                              reinterpret_cast<Lanes>(static_cast<Lanes>(b - 32) >= 96);
        const int n = first_passed(special);
        if (n == 0 || scan.QSTRING_S.len + n > STRING_LIMIT) return;
        std::memcpy(scan.QSTRING_S.buf + scan.QSTRING_S.len, &b, sizeof b);
        scan.QSTRING_S.len += n;
        c.last = n >= 2 ? code_of(c.line[c.pos + n - 2]) : c.ch;
        c.ch = code_of(c.line[c.pos + n - 1]);
        c.pos += n;
        if (n < 16) return;
    }
}
} // namespace

void qstring() {
    ST(141);
    scan.in_qstring = true;
    scan.qstring_start = scan.IN_LINE_CHAR_COUNTER;
    scan.qstring_changed = false;
    let_or_stop(141, scan.QSTRING_S, scan.IN_LINE_CH_S);
    ST(142);
    scan.QSTRING_SKIP_VARIABLE = 0;

more_qstring:
    ST(143);
    call_GET_IN_LINE_CHAR(2);
have_character: // where the read returns; a name's end character comes back here too
    ST(144);
    ST(145);
    if (scan.IN_LINE_CH <= 0) goto bad_qstring;
    ST(146);
    join_or_stop(146, scan.QSTRING_S, scan.QSTRING_S, scan.IN_LINE_CH_S);
    ST(147);
    if (scan.IN_LINE_CH == ASC_BLANK) scan.QSTRING_SKIP_VARIABLE = 0;
    ST(148);
    if (scan.QSTRING_SKIP_VARIABLE != 1) {
        ST(149);
        if (scan.IN_LINE_CH == 'X' || scan.IN_LINE_CH == 'x') goto get_qstring_variable;
    }
    if (scan.IN_LINE_CH == ASC_EQUALS) {
        // Only an "=" in a string runs this statement.
        ST(650);
        goto qstring_equals;
    }
    // SKIP_VARIABLE
    ST(150);
    if (scan.IN_LINE_CH != ASC_DOUBLE_QUOTE) goto more_qstring;
    ST(151);
    ST(152);
    scan.in_qstring = false;
    call_GET_IN_LINE_CHAR(3);
    ST(153);
    return;

get_qstring_variable:
    ST(155);
    call_GET_IN_LINE_CHAR(4);
    ST(156);
    if (scan.IN_LINE_CH <= 0) goto bad_qstring;
    ST(157);
    if (scan.IN_LINE_CH == ASC_DOUBLE_QUOTE) {
        // NO_QSVARIABLE
        ST(162);
        join_or_stop(162, scan.QSTRING_S, scan.QSTRING_S, scan.IN_LINE_CH_S);
        ST(163);
        scan.in_qstring = false;
        call_GET_IN_LINE_CHAR(5);
        ST(164);
        return;
    }
    ST(158);
    if (is_upper(scan.IN_LINE_CH)) goto get_qstring_var;
    ST(159);
    if (is_lower(scan.IN_LINE_CH)) goto get_qstring_var;
    ST(160);
    if (scan.IN_LINE_CH == ASC_UNDERSCORE) goto get_qstring_var;
    ST(161);
    join_or_stop(161, scan.QSTRING_S, scan.QSTRING_S, scan.IN_LINE_CH_S);
    goto more_qstring;

get_qstring_var:
    ST(166);
    scan.QSTRING_CHAR_COUNTER_SAVE = scan.IN_LINE_CHAR_COUNTER;
    ST(167);
    let_or_stop(167, scan.QSTRING_LAST_CHAR_SAVE_S, scan.IN_LINE_CH_S);
    ST(168);
    call_GET_VLSTRING(6);
    ST(169);
    ST(170);
    if (scan.LAST_CH != ASC_DOLLAR) goto not_qstring_var;
    ST(171);
    // A match leaves the loop by a jump; the return takes its frame away.
    if (lookup_loop(Table::VARIABLES, LookupWord(scan.VLSTRING_S), 7, tables.VARIABLE_NAMES_COUNTER, tables.VARIABLE_NAMES_START,
                    tables.VARIABLE_NAMES_COUNT, 172, 173,
                    [](int row) { return tables.VARIABLE_NAMES_S.text(row, tables.VARIABLE_NAMES_NAME); })) {
        scan.qstring_changed = true; // a name met before (a new one has a warning of its own)
        goto have_qstring_variable;
    }
    ST(174);
    ST(176);
    enter_row(177, scan.VLSTRING_S);
    xref_name_entered(tables.VARIABLE_NAMES_COUNT);
    report(Message::NEW_NAME_IN_STRING, {scan.VLSTRING_S});
    ST(182);
    ST(183);
    call(9, GET_NEW_2CH_VARIABLE, new_2ch_name);
    ST(184);
    ST(185);
    join_or_stop(185, replacement(tables.VARIABLE_NAMES_COUNT), tables.NEW_2CH_VARIABLE_S, DOLLAR);
    ST(186);
    tables.VARIABLE_NAMES_COUNTER = tables.VARIABLE_NAMES_COUNT;
    ST(187);

have_qstring_variable:
    if (tables.moved_to_row[tables.VARIABLE_NAMES_COUNTER] != 0) [[unlikely]]
        tables.VARIABLE_NAMES_COUNTER = tables.moved_to_row[tables.VARIABLE_NAMES_COUNTER];
    if (tables.VARIABLE_NAMES_COUNTER == tables.CONSTANT_INDEX && line.DEF_CONSTANT == TRUE) [[unlikely]]
        tables.defining_row_used = true;
    xref_name_used(tables.VARIABLE_NAMES_COUNTER);
    ST(188);
    if (replacement(tables.VARIABLE_NAMES_COUNTER).len > 0 &&
        replacement(tables.VARIABLE_NAMES_COUNTER).buf[0] == ASC_DOUBLE_QUOTE)
        goto add_qstring_constant;
    ST(189);
    ST(191);
    ST(192);
    join_or_stop(192, scan.QSTRING_S, scan.QSTRING_S, replacement(tables.VARIABLE_NAMES_COUNTER));
    ST(193);
    // The character that ended the name is copied like any other: the
    // semicolon of XNAME$; stays, and a quote right after the name closes the string.
    goto have_character;

add_qstring_constant:
    ST(198);
    scan.QSTRING_LENGTH = len(scan.QSTRING_S) - 1;
    ST(199);
    let_or_stop(199, scan.QSTRING_S, mid_S(temp_S, scan.QSTRING_S, 1, scan.QSTRING_LENGTH));
    ST(200);
    scan.QSTRING_CONSTANT_LENGTH = len(replacement(tables.VARIABLE_NAMES_COUNTER)) - 2;
    ST(201);
    if (scan.QSTRING_CONSTANT_LENGTH > 0)
        join_or_stop(201, scan.QSTRING_S, scan.QSTRING_S,
                     mid_S(temp_S, replacement(tables.VARIABLE_NAMES_COUNTER), 2, scan.QSTRING_CONSTANT_LENGTH));
    ST(202);
    // The constant's commands stand in for X and the name; the character that
    // ended the name is copied like any other, so the semicolon still separates
    // the commands from what follows them.
    goto have_character;

not_qstring_var:
    ST(204);
    scan.IN_LINE_CHAR_COUNTER = scan.QSTRING_CHAR_COUNTER_SAVE;
    ST(205);
    let_or_stop(205, scan.IN_LINE_CH_S, scan.QSTRING_LAST_CHAR_SAVE_S);
    ST(206);
    scan.QSTRING_SKIP_VARIABLE = 1;
    ST(207);
    join_or_stop(207, scan.QSTRING_S, scan.QSTRING_S, scan.IN_LINE_CH_S);
    ST(210);
    goto more_qstring;

qstring_equals:
    // "=NAME;" of a DRAW or PLAY string: NAME, a variable's name, becomes its
    // two-letter name; a numeric constant's value takes the place of "=NAME";
    // any other word after "=" stays as the source writes it.
    ST(651);
    call_GET_IN_LINE_CHAR(10);
    ST(652);
    if (!is_upper(scan.IN_LINE_CH) && !is_lower(scan.IN_LINE_CH) && scan.IN_LINE_CH != ASC_UNDERSCORE)
        goto have_character;
    ST(653);
    scan.QSTRING_CHAR_COUNTER_SAVE = scan.IN_LINE_CHAR_COUNTER;
    ST(654);
    call_GET_VLSTRING(11);
    ST(655);
    if (scan.IN_LINE_CH != ASC_SEMICOLON || scan.LAST_CH == ASC_DOLLAR) goto qstring_equals_as_written;
    ST(656);
    tables.VARIABLE_NAMES_COUNTER = variable_row(LookupWord(scan.VLSTRING_S));
    // A variable that a later #CONSTANT line defined is that constant.
    if (tables.VARIABLE_NAMES_COUNTER != 0 && tables.moved_to_row[tables.VARIABLE_NAMES_COUNTER] != 0)
        tables.VARIABLE_NAMES_COUNTER = tables.moved_to_row[tables.VARIABLE_NAMES_COUNTER];
    ST(657);
    if (tables.VARIABLE_NAMES_COUNTER == 0) goto qstring_equals_as_written;
    ST(658);
    if (!tables.constant_row[tables.VARIABLE_NAMES_COUNTER]) {
        scan.qstring_changed = true;
        join_or_stop(658, scan.QSTRING_S, scan.QSTRING_S, replacement(tables.VARIABLE_NAMES_COUNTER));
        xref_name_used(tables.VARIABLE_NAMES_COUNTER);
        goto have_character;
    }
    ST(659);
    if (replacement(tables.VARIABLE_NAMES_COUNTER).len > 0 &&
        replacement(tables.VARIABLE_NAMES_COUNTER).buf[0] == ASC_DOUBLE_QUOTE)
        goto qstring_equals_as_written;
    ST(660);
    scan.qstring_changed = true;
    --scan.QSTRING_S.len; // the "="
    join_or_stop(660, scan.QSTRING_S, scan.QSTRING_S, replacement(tables.VARIABLE_NAMES_COUNTER));
    xref_name_used(tables.VARIABLE_NAMES_COUNTER);
    goto have_character;

qstring_equals_as_written:
    ST(661);
    join_or_stop(661, scan.QSTRING_S, scan.QSTRING_S,
                 mid_S(temp_S, line.IN_LINE_S, scan.QSTRING_CHAR_COUNTER_SAVE, scan.VLSTRING_S.len));
    ST(662);
    goto have_character;

bad_qstring:
    scan.in_qstring = false;
    ST(215);
    report(Message::MISSING_END_QUOTE, {scan.QSTRING_S}); // counted at statement 216
    ST(216);
    ST(217);
}

namespace {
// The string's text so far (QSTRING_S) with a character or a text after it;
// one past the limit reports the overflow and stops the run.
void add(char ch) {
    if (scan.QSTRING_S.len < STRING_LIMIT) [[likely]] {
        scan.QSTRING_S.buf[scan.QSTRING_S.len++] = ch;
        return;
    }
    join_or_stop_slow(146, scan.QSTRING_S, scan.QSTRING_S, Text{&ch, 1});
}
char char_text(const Cursor& c) { return c.pos > c.length ? '~' : static_cast<char>(c.ch); }

// After X, a name ending in "$" (the cursor past it): its two-letter name in
// the string, or a string constant's text in place of the X; a name met for
// the first time gets a row and a warning. False when the word is no such
// name: the cursor is back at its first character, which is added, and the
// X starts no substitution up to the next blank.
bool x_substitution(Cursor& c) {
    const int first = c.pos;
    const char first_char = char_text(c);
    take_word(c);
    if (c.last != ASC_DOLLAR) {
        // The word's end stays read (ch and last), its first character current again.
        c.pos = first;
        scan.QSTRING_SKIP_VARIABLE = 1;
        add(first_char);
        return false;
    }
    int row = IndexedWord(scan.VLSTRING_S).variable_row();
    if (row != 0) {
        scan.qstring_changed = true; // a name met before (a new one has a warning of its own)
    } else {
        enter_row(177, scan.VLSTRING_S);
        xref_name_entered(tables.VARIABLE_NAMES_COUNT);
        report(Message::NEW_NAME_IN_STRING, {scan.VLSTRING_S});
        new_2ch_name();
        join_or_stop(185, replacement(tables.VARIABLE_NAMES_COUNT), tables.NEW_2CH_VARIABLE_S, DOLLAR);
        row = tables.VARIABLE_NAMES_COUNT;
    }
    if (tables.moved_to_row[row] != 0) [[unlikely]] row = tables.moved_to_row[row];
    tables.VARIABLE_NAMES_COUNTER = row;
    if (row == tables.CONSTANT_INDEX && line.DEF_CONSTANT == TRUE) [[unlikely]] tables.defining_row_used = true;
    xref_name_used(row);
    const Text text = replacement(row);
    if (text.len > 0 && text.buf[0] == ASC_DOUBLE_QUOTE) {
        // A string constant: its commands stand in for the X and the name.
        --scan.QSTRING_S.len;
        if (text.len > 2) join_or_stop(201, scan.QSTRING_S, scan.QSTRING_S, Text{text.buf + 1, text.len - 2});
    } else {
        join_or_stop(192, scan.QSTRING_S, scan.QSTRING_S, text);
    }
    return true;
}

// After "=", a word followed by ";" (the cursor on the word's first letter):
// a variable's two-letter name, or a numeric constant's value in place of
// "=NAME"; any other word is added as the source writes it.
void equals_substitution(Cursor& c) {
    const int first = c.pos;
    take_word(c);
    int row = 0;
    if (c.ch == ASC_SEMICOLON && c.last != ASC_DOLLAR) {
        row = IndexedWord(scan.VLSTRING_S).variable_row();
        if (row != 0 && tables.moved_to_row[row] != 0) row = tables.moved_to_row[row];
    }
    if (row != 0) {
        const Text text = replacement(row);
        if (!tables.constant_row[row]) {
            scan.qstring_changed = true;
            join_or_stop(658, scan.QSTRING_S, scan.QSTRING_S, text);
            xref_name_used(row);
            return;
        }
        if (text.len == 0 || text.buf[0] != ASC_DOUBLE_QUOTE) {
            scan.qstring_changed = true;
            --scan.QSTRING_S.len; // the "="
            join_or_stop(660, scan.QSTRING_S, scan.QSTRING_S, text);
            xref_name_used(row);
            return;
        }
    }
    join_or_stop(661, scan.QSTRING_S, scan.QSTRING_S, Text{line.IN_LINE_S.buf + first - 1, scan.VLSTRING_S.len});
}
} // namespace

void copy_string(Cursor& c) {
    scan.in_qstring = true;
    scan.qstring_start = c.pos;
    scan.qstring_changed = false;
    scan.QSTRING_S.buf[0] = ASC_DOUBLE_QUOTE;
    scan.QSTRING_S.len = 1;
    scan.QSTRING_SKIP_VARIABLE = 0;
    bool read = true; // the next character is still to be read (not one that ended a name)
    for (;;) {
        if (read) {
            if (scan.QSTRING_SKIP_VARIABLE == 0) take_plain_run(c);
            step(c);
        }
        read = true;
        const int ch = c.ch;
        if (ch <= 0) break;
        add(static_cast<char>(ch));
        if (ch == ASC_BLANK) scan.QSTRING_SKIP_VARIABLE = 0;
        if (scan.QSTRING_SKIP_VARIABLE != 1 && (ch == 'X' || ch == 'x')) {
            advance(c);
            const int next = c.ch;
            if (next <= 0) break;
            if (next == ASC_DOUBLE_QUOTE) {
                add('"');
                scan.in_qstring = false;
                advance(c);
                return;
            }
            if (is_upper(next) || is_lower(next) || next == ASC_UNDERSCORE) {
                // A name's end is a character of the string again; a word
                // that is no name goes on from its first character.
                read = !x_substitution(c);
            } else {
                add(static_cast<char>(next));
            }
            continue;
        }
        if (ch == ASC_EQUALS) [[unlikely]] {
            advance(c);
            if (is_upper(c.ch) || is_lower(c.ch) || c.ch == ASC_UNDERSCORE) equals_substitution(c);
            read = false;
            continue;
        }
        if (ch == ASC_DOUBLE_QUOTE) {
            scan.in_qstring = false;
            step(c);
            return;
        }
    }
    scan.in_qstring = false;
    report(Message::MISSING_END_QUOTE, {scan.QSTRING_S});
}

} // namespace vpx
