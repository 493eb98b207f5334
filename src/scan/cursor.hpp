// The line translator's cursor over a line, and the scanners' work on it:
// one step to the right, the word at the cursor. The statement machine
// keeps the same character state in scan. (GET_IN_LINE_CHAR, GET_VLSTRING).
#pragma once

#include "core/chars.hpp"
#include "core/run.hpp"
#include "core/strval.hpp"
#include "io/lanes.hpp"
#include "scan/state.hpp"

namespace vpx {


struct Cursor {
    const char* line; // position p is line[p - 1]
    int length;       // I_LINE_LENGTH
    int pos;          // IN_LINE_CHAR_COUNTER
    int ch;           // IN_LINE_CH
    int last;         // LAST_CH
};

// What GET_IN_LINE_CHAR does with a code below 32 (or from 128 up) at
// position pos: a TAB becomes a blank, any other code is reported and kept.
// A code from 128 up in a quoted string is the byte's own.
[[gnu::cold, gnu::noinline]] int below_blank(int code, int pos);
// A byte of 128 or more (its code -128 to -1) read in a quoted string: its
// code 128-255, and the warning that LOAD clears its bit 7, once a line.
int high_byte_in_string(int code);
void say_high_byte(int byte); // the warning for the byte (128-255), once a line

// GET_IN_LINE_CHAR's work: one step to the right.
inline void advance(Cursor& c) {
    if (++c.pos > c.length) {
        c.ch = -1;
        return;
    }
    if (c.pos != 1) c.last = c.ch; // the first character keeps the tilde stored when it was read
    const int code = code_of(c.line[c.pos - 1]);
    c.ch = code < ASC_BLANK ? below_blank(code, c.pos) : code;
}

// advance on a copy of the cursor, for the rare reads: a cursor held in
// registers by a loop over the line does not have its address taken.
[[gnu::always_inline]] inline void advance_apart(Cursor& c) {
    Cursor moved = c;
    advance(moved);
    c = moved;
}

// advance where the next code is below 32: the read past the line's end
// inline (every line has one), a TAB or a control code out of line.
[[gnu::always_inline]] inline void advance_below_blank(Cursor& c) {
    if (c.pos >= c.length) [[likely]] {
        ++c.pos;
        c.ch = -1;
        return;
    }
    advance_apart(c);
}

// advance for a cursor inside the line (pos from 1 to the length): the
// line's text is followed by a NUL (NEXT_LINE puts it there), so that one
// test tells both the end of the line and a code below 32.
[[gnu::always_inline]] inline void step(Cursor& c) {
    const int code = code_of(c.line[c.pos]);
    if (code < ASC_BLANK) [[unlikely]] {
        advance_below_blank(c);
        return;
    }
    ++c.pos;
    c.last = c.ch;
    c.ch = code;
}

// A character's code as it stood current while GET_VLSTRING took it: a
// lower-case letter after the first had been turned to upper case.
inline int taken_code(int c) { return is_lower(c) ? c - ASC_CASE_OFFSET : c; }

// GET_VLSTRING's work: the word at the cursor into VLSTRING_S, its
// characters taken sixteen at a time (upper case stored for all of them, the
// word's end at the first character that is none of letters, digits, "_" and
// "~"); then the read that ends the word, and the one after a "$", which the
// word keeps. True when CHECK_IF_NUMBER would find the word a number: every
// character a digit or an "E" (and at least one: the cursor is on a word).
[[gnu::always_inline]] inline bool take_word(Cursor& c) {
    const char* const text = c.line;
    const int first = c.pos;
    // VLSTRING$ = IN_LINE_CH$ in upper case, then the characters after it:
    // sixteen at a time from the first, each group in one store, so that the
    // index's reads of the word's first and last eight bytes are served from
    // that store.
    char* const word = scan.VLSTRING_S.buf;
    int taken = 0;
    // Only a word that begins with a digit or an E can be a number: the
    // others pass over that test.
    bool number = is_digit(c.ch) || (c.ch | 0x20) == 'e';
    int last = first - 1; // the last word character taken
    for (;;) {
        const Lanes b = load_lanes(text + last);
        const Lanes folded = b | 0x20; // a letter in lower case
        const Lanes digit = in_range(b, '0', 10);
        // The text ends at a line end or a NUL, which ends the word.
        const int n = first_failed(in_range(folded, 'a', 26) | digit | equal(b, '_') | equal(b, '~'));
        const Lanes upper = b - (in_range(b, 'a', 26) & 0x20);
        std::memcpy(word + taken, &upper, sizeof upper);
        if (number) [[unlikely]] number = first_failed(digit | equal(folded, 'e')) >= n;
        taken += n;
        last += n;
        if (n < 16) break;
    }
    scan.VLSTRING_S.len = taken;
    if (last > first) {
        // As the reads of those characters leave it: each read kept the code
        // before it, as it was current. The read that ends the word (a call
        // from inside GET_VLSTRING) keeps the word's last code in the common
        // case; only the other one needs the code before it.
        const int first_code = c.ch;
        c.pos = last;
        c.ch = taken_code(code_of(text[last - 1]));
        const int code = code_of(text[last]);
        if (code >= ASC_BLANK) [[likely]] {
            ++c.pos;
            c.last = c.ch;
            c.ch = code;
        } else {
            c.last = last - 1 > first ? taken_code(code_of(text[last - 2])) : first_code;
            advance_below_blank(c);
        }
    } else {
        step(c); // the read that ends the word: a call from inside GET_VLSTRING
    }
    if (c.ch != ASC_DOLLAR) return number;
    // The "$" appended where it fits, as join_or_stop appends it; the
    // overflow is join_or_stop's to report.
    StrVal& word_text = scan.VLSTRING_S;
    if (word_text.len < STRING_LIMIT) [[likely]] word_text.buf[word_text.len++] = '$';
    else join_or_stop(132, word_text, word_text, chr_S(ASC_DOLLAR));
    c.last = ASC_DOLLAR;
    step(c);
    return false;
}

// The word scan, out of line, for the rarer words (a DATA item, a label).
bool take_word_apart(Cursor& c);

// GET_QSTRING's work on a cursor (on the opening quote; left past the
// string, or at the line's end after the warning of a missing end quote):
// the string copied into QSTRING_S with the X and "=NAME;" substitutions.
void copy_string(Cursor& c);

} // namespace vpx
