// The line translator: the statements of a line, from where its label or
// its first blank leaves the cursor to the line's end, translated in one
// loop of plain code. Words are found through the index of all three tables,
// strings copied with their substitutions, and every kind of statement
// (REM, LET, DATA, the apostrophe, "&" literals, new names, FN, a constant's
// value) taken where it stands; it hands nothing to another point. The
// statement machine gives the same output, messages and status.
#include <array>
#include <cstring>
#include <string_view>

#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/cursor.hpp"
#include "tables/indexed.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"
#include "xref/xref.hpp"

namespace vpx {

namespace {
const FixedText DOLLAR = literal("$");
const FixedText FN = literal("FN");

// The kinds of characters (codes 0 to 127): the first of a word (a letter,
// a digit or "_"), one that is only copied, and the others, which have
// tests of their own (the blank, the quote, the apostrophe, the "&", the
// "=" and the ":").
enum class CharKind : unsigned char { OTHER, WORD, COPIED };
constexpr auto CHAR_KINDS = [] {
    std::array<CharKind, 128> kinds{};
    for (int c = 0; c < 128; ++c) {
        const std::size_t at = static_cast<std::size_t>(c);
        if (is_upper(c) || is_lower(c) || is_digit(c) || c == ASC_UNDERSCORE) kinds[at] = CharKind::WORD;
        else if (c != ASC_BLANK && c != ASC_DOUBLE_QUOTE && c != ASC_SINGLE_QUOTE && c != ASC_AMPERSAND &&
                 c != ASC_EQUALS && c != ASC_COLON)
            kinds[at] = CharKind::COPIED;
    }
    return kinds;
}();

// A cursor copied field by field, each through an empty asm that no load or
// store can be merged across. The cursor's fields are stored one at a time
// (by the caller, by each step); a copy made of wider loads would have to
// wait until those stores are done.
template <class T> [[gnu::always_inline]] inline T opaque(T value) {
    asm("" : "+r"(value));
    return value;
}
[[gnu::always_inline]] inline void copy_fields(Cursor& to, const Cursor& from) {
    to.line = opaque(from.line);
    to.length = opaque(from.length);
    to.pos = opaque(from.pos);
    to.ch = opaque(from.ch);
    to.last = opaque(from.last);
}

bool starts_word(int ch) { return is_upper(ch) || is_lower(ch) || is_digit(ch) || ch == ASC_UNDERSCORE; }

// One line's translation: the cursor, the output line and its length, held
// here for the statements taken out of the common run (and given back to it
// when they end).
struct LineTranslator {
    Cursor c;
    StrVal& out;
    int n;
    int apart_row = 0; // a variable's row handed out of the common run

    LineTranslator() : c{}, out(line.OUTPUT_STRING_S), n(0) {}

    std::string_view written() const { return {out.buf, static_cast<std::size_t>(n)}; }
    // The character read as its text: the tilde past the line's end.
    char char_text() const { return c.pos > c.length ? '~' : static_cast<char>(c.ch); }

    // An append that would pass the limit reports the overflow and stops the run.
    [[gnu::always_inline]] void append(int stmt, Text text) {
        if (n + text.len > STRING_LIMIT) [[unlikely]] {
            out.len = n;
            join_or_stop_slow(stmt, out, out, text);
        }
        copy_text(out.buf + n, text.buf, text.len);
        n += text.len;
    }
    [[gnu::always_inline]] void append_char(int stmt, int ch) {
        if (n == STRING_LIMIT) [[unlikely]] {
            out.len = n;
            const char text = static_cast<char>(ch);
            join_or_stop_slow(stmt, out, out, Text{&text, 1});
        }
        out.buf[n++] = static_cast<char>(ch);
    }

    [[gnu::noinline]] void constant_number();
    [[gnu::noinline]] bool data_statement(bool& line_ends);
    [[gnu::noinline]] void data_item();
    [[gnu::noinline]] void quoted_string();
    [[gnu::noinline]] bool hex_or_octal();
    void keyword_written_here(int row) { keyword_written(row, n); }
    [[gnu::noinline]] void variable(int row);
    [[gnu::noinline]] void label(int row);
    void new_name_or_usr_or_fn();
    [[gnu::noinline]] void new_name();
    [[gnu::noinline]] void glued_fn();
    [[gnu::noinline]] bool rem();
    [[gnu::noinline]] bool apostrophe();
};

// A variable's use: its two-letter name, or the value of a constant; on a
// definition line a name before the "=" is the one defined.
void LineTranslator::variable(int row) {
    tables.VARIABLE_NAMES_COUNTER = row;
    if (line.DEF_CONSTANT == TRUE) {
        definition_names_earlier(row, c.pos);
        return;
    }
    int length;
    if (tables.special_row[row]) [[unlikely]] {
        const Text text = use_of_row(row, written());
        tables.VARIABLE_NAMES_COUNTER = row;
        length = text.len;
        append(444, text);
    } else {
        length = replacement(row).len;
        append(444, replacement(row));
    }
    variable_written(row, written(), length);
    xref_name_used(row);
}

// A label's use: its line number.
void LineTranslator::label(int row) {
    tables.LINE_LABEL_COUNTER = row;
    const Text line_text = label_number(row);
    append(423, line_text);
    label_written(written(), line_text.len);
    xref_label_used(row);
}

// A name met for the first time: a new row with its two-letter name, or on
// a definition line the constant defined (only a name before the "=").
void LineTranslator::new_name() {
    if (line.DEF_CONSTANT == TRUE) {
        if (translation.EQUALS_FOUND == TRUE) return;
        definition_names_another(); // the last name before the "=" is the one defined
    }
    enter_row(378, scan.VLSTRING_S);
    xref_name_entered(tables.VARIABLE_NAMES_COUNT);
    if (line.DEF_CONSTANT == TRUE) {
        tables.constant_row[tables.VARIABLE_NAMES_COUNT] = true;
        let_or_stop(384, tables.CONSTANT_NAME_S, scan.VLSTRING_S);
        tables.CONSTANT_INDEX = tables.VARIABLE_NAMES_COUNT;
        translation.definition_name_end = c.pos;
        return;
    }
    new_2ch_name();
    let_or_stop(392, replacement(tables.VARIABLE_NAMES_COUNT), tables.NEW_2CH_VARIABLE_S);
    // A string variable keeps its $.
    if (c.last == ASC_DOLLAR)
        join_or_stop(396, replacement(tables.VARIABLE_NAMES_COUNT), tables.NEW_2CH_VARIABLE_S, DOLLAR);
    variable(tables.VARIABLE_NAMES_COUNT);
}

// FN glued to a function's name: FN written, then the name as a keyword or
// number stands, else as a variable (its replacement, or a new name; a label
// of the same name is not looked at).
void LineTranslator::glued_fn() {
    append(622, FN);
    scan.VLSTRING_S.len -= 2;
    std::memmove(scan.VLSTRING_S.buf, scan.VLSTRING_S.buf + 2, static_cast<std::size_t>(scan.VLSTRING_S.len));
    translation.NUMBER_START += 2;
    const std::string_view name = scan.VLSTRING_S.view();
    const IndexedWord word(scan.VLSTRING_S);
    if (name.find_first_not_of("0123456789E") != std::string_view::npos && word.keyword_row() == 0) {
        const int row = word.variable_row();
        if (row != 0) variable(row);
        else new_name();
        return;
    }
    append(628, scan.VLSTRING_S);
}

// A number on a definition line after the "=": the constant's value, with
// the sign written right before it; the later words of a number already
// stored whole (the 5 of 2.5) store nothing.
void LineTranslator::constant_number() {
    translation.NUM_PREFIX_S.clear();
    const int literal_end = number_literal();
    if (translation.NUMBER_LAST_CH == ASC_MINUS) let_or_stop(431, translation.NUM_PREFIX_S, literal("-"));
    if (translation.NUMBER_LAST_CH == ASC_PLUS) let_or_stop(432, translation.NUM_PREFIX_S, literal("+"));
    if (translation.NUMBER_START > translation.CONSTANT_VALUE_END) {
        join_or_stop(434, replacement(tables.CONSTANT_INDEX), translation.NUM_PREFIX_S, translation.NUMBER_TEXT_S);
        translation.CONSTANT_VALUE_END = literal_end;
    }
}

// A word found in no table: USR or DEFUSR with its digit (a keyword, whose
// row is past the keyword table's), FN glued to a function's name, else a
// new name.
[[gnu::noinline]] void LineTranslator::new_name_or_usr_or_fn() {
    if (is_usr_with_digit(scan.VLSTRING_S.view())) [[unlikely]] {
        keyword_met(keyword_kind_of(scan.VLSTRING_S.view()));
        append(406, scan.VLSTRING_S);
        keyword_written_here(std::max(tables.KEYWORD_TABLE_COUNT, tables.KEYWORD_TABLE_START) + 1);
        return;
    }
    if (is_glued_fn()) [[unlikely]] {
        glued_fn();
        return;
    }
    new_name();
}

// REM and the apostrophe end the line: what they leave of it is
// comment_met's (false: the line is left out). REM's text begins after its
// three letters.
bool LineTranslator::rem() {
    out.len = n;
    if (line.DEF_CONSTANT == TRUE) translation.definition_value_end = translation.NUMBER_START - 1;
    const bool written = comment_met(CommentKind::REM, translation.NUMBER_START - 1 + 3);
    n = out.len;
    return written;
}

bool LineTranslator::apostrophe() {
    out.len = n;
    if (line.DEF_CONSTANT == TRUE) translation.definition_value_end = c.pos - 1;
    const bool written = comment_met(CommentKind::APOSTROPHE, c.pos);
    n = out.len;
    return written;
}

// A quoted string, at the cursor: copied with its substitutions, then
// appended, or on a definition line the constant's value.
template <class Append>
[[gnu::always_inline]] inline void string_statement(Cursor& c, std::string_view written_before, Append append) {
    jump_list_ends();
    copy_string(c);
    string_read(written_before, c.pos);
    if (line.DEF_CONSTANT == TRUE && tables.CONSTANT_INDEX != 0 && translation.EQUALS_FOUND == TRUE) {
        let_or_stop(452, replacement(tables.CONSTANT_INDEX), scan.QSTRING_S);
        translation.definition_strings.emplace_back(scan.QSTRING_S.view());
    } else {
        append(457, scan.QSTRING_S);
    }
}

void LineTranslator::quoted_string() {
    const auto append_text = [this](int stmt, Text text) { append(stmt, text); };
    string_statement(c, written(), append_text);
}

// "&H" and "&O" literals, the letter made upper case; on a definition line
// one is the constant's value (with the sign written before the "&"). A "&"
// without H or O, or an 8 or 9 in an octal literal, is a warning and ends
// the line (true: the line is written).
bool LineTranslator::hex_or_octal() {
    StrVal& ho = translation.HO_STRING_S;
    ho.len = 1;
    ho.buf[0] = '&';
    translation.HO_LAST_CH = c.last;
    step(c);
    if (c.ch == 'h' || c.ch == 'o') c.ch -= ASC_CASE_OFFSET;
    const char letter = char_text();
    join_or_stop(465, ho, ho, Text{&letter, 1});
    const bool hex = c.ch == 'H';
    if (!hex && c.ch != 'O') {
        report(Message::BAD_AMPERSAND, {ho});
        return true;
    }
    for (;;) {
        advance(c);
        int ch = c.ch;
        if (ch >= 'a' && ch <= 'f') ch -= ASC_CASE_OFFSET;
        const bool hex_digit = (ch >= 'A' && ch <= 'F') || ch == '8' || ch == '9';
        if (!hex_digit && !(ch >= '0' && ch <= '7')) break;
        const char digit = static_cast<char>(ch);
        c.ch = ch;
        if (hex_digit) join_or_stop(487, ho, ho, Text{&digit, 1});
        else join_or_stop(495, ho, ho, Text{&digit, 1});
        if (hex_digit && !hex) {
            report(Message::INVALID_OCTAL, {ho});
            return true;
        }
    }
    append(481, ho);
    if (line.DEF_CONSTANT == TRUE && tables.CONSTANT_INDEX != 0 && translation.EQUALS_FOUND == TRUE) {
        translation.HO_PREFIX_S.clear();
        if (translation.HO_LAST_CH == ASC_MINUS) let_or_stop(481, translation.HO_PREFIX_S, literal("-"));
        if (translation.HO_LAST_CH == ASC_PLUS) let_or_stop(481, translation.HO_PREFIX_S, literal("+"));
        join_or_stop(481, replacement(tables.CONSTANT_INDEX), translation.HO_PREFIX_S, ho);
    }
    return false;
}

// An item of a DATA statement: a label's number, a constant's value, else
// the word as the source writes it.
void LineTranslator::data_item() {
    ++line.VLSTRING_COUNT;
    translation.NUMBER_LAST_CH = c.last;
    translation.NUMBER_START = c.pos;
    take_word_apart(c);
    const bool number = scan.VLSTRING_S.view().find_first_not_of("0123456789E") == std::string_view::npos;
    const IndexedWord word(scan.VLSTRING_S);
    if (!number && word.keyword_row() == 0) {
        if (const int row = word.label_row(); row != 0) {
            label(row);
            return;
        }
        const int row = word.variable_row();
        if (is_constant_use(row)) {
            variable(row);
            return;
        }
    }
    append(613, word_as_written());
}

// A DATA statement, from after its keyword to the ":" outside quotes that
// ends it (which is written), or to the line's end (line_ends).
bool LineTranslator::data_statement(bool& line_ends) {
    for (;;) {
        const int ch = c.ch;
        if (ch < 0) {
            line_ends = true;
            return true;
        }
        if (starts_word(ch)) {
            data_item();
            continue;
        }
        if (ch == ASC_DOUBLE_QUOTE) {
            quoted_string();
            continue;
        }
        if (ch == ASC_COLON) {
            line.DATA_LINE = FALSE;
            jump_list_ends();
        }
        append_char(618, char_text());
        step(c);
        if (ch == ASC_COLON) return false;
    }
}

// What ends a run of the common characters and words: the line's end, or
// a statement or word that the translator takes out of line.
enum class Met : unsigned char {
    LINE_END, APOSTROPHE, AMPERSAND, REM, DATA, CONSTANT_NUMBER, VARIABLE_APART, NEW_NAME
};

// The common characters and words, with the cursor and the output's length
// in locals of its own that no store through the output can change (they
// are handed over in the translator's fields at the end of the run, with
// the variable's row for VARIABLE_APART).
Met common_run(LineTranslator& t) {
    Cursor c;
    copy_fields(c, t.c);
    StrVal& out = line.OUTPUT_STRING_S;
    int n = t.n;
    const auto met = [&](Met what) __attribute__((always_inline)) {
        copy_fields(t.c, c);
        t.n = n;
        return what;
    };
    const auto append = [&](int stmt, Text text) __attribute__((always_inline)) {
        if (n + text.len > STRING_LIMIT) [[unlikely]] {
            met(Met::LINE_END);
            t.append(stmt, text); // reports the overflow and stops the run
        }
        copy_text(out.buf + n, text.buf, text.len);
        n += text.len;
    };
    const auto put = [&](int ch) __attribute__((always_inline)) {
        if (n == STRING_LIMIT) [[unlikely]] {
            met(Met::LINE_END);
            t.append_char(354, ch); // reports the overflow and stops the run
        }
        out.buf[n++] = static_cast<char>(ch);
    };
    const auto written = [&] { return std::string_view(out.buf, static_cast<std::size_t>(n)); };
    for (;;) {
        const int ch = c.ch;
        if (ch == ASC_BLANK) {
            // The most common character: copied unless it is a second blank;
            // the blanks of the line that follow it are dropped, passed over at once.
            if (c.last != ASC_BLANK) put(ch);
            int p = c.pos; // line[p] is the next character
            while (c.line[p] == ' ') ++p; // the NUL after the text ends the run
            if (p != c.pos) {
                c.pos = p;
                c.last = ASC_BLANK;
            }
            step(c);
            continue;
        }
        if (ch < 0) return met(Met::LINE_END);
        const CharKind char_kind = CHAR_KINDS[static_cast<std::size_t>(ch)];
        if (char_kind == CharKind::COPIED) {
            put(ch);
            step(c);
            continue;
        }
        if (char_kind == CharKind::WORD) {
            ++line.VLSTRING_COUNT;
            translation.NUMBER_LAST_CH = c.last;
            translation.NUMBER_START = c.pos;
            const bool number = take_word(c);
            if (number) {
                // A constant's value is taken there; any other number is copied.
                if (line.DEF_CONSTANT == TRUE && tables.CONSTANT_INDEX != 0 && translation.EQUALS_FOUND == TRUE)
                    return met(Met::CONSTANT_NUMBER);
                number_written(scan.VLSTRING_S, written());
                append(438, scan.VLSTRING_S);
                continue;
            }
            // One read of the word's slot gives its rows in all three tables.
            const NameIndex::Rows rows = IndexedWord(scan.VLSTRING_S).rows();
            if (among(rows.keyword, tables.KEYWORD_TABLE_COUNT)) {
                const int keyword = static_cast<int>(rows.keyword);
                tables.KEYWORD_TABLE_COUNTER = keyword;
                const KeywordKind kind = tables.keyword_kind[keyword];
                keyword_met(kind);
                if (kind >= KeywordKind::REM && kind <= KeywordKind::CONSTANT) [[unlikely]] {
                    if (kind == KeywordKind::REM) return met(Met::REM);
                    if (kind == KeywordKind::LET) {
                        if (c.ch == ASC_BLANK) step(c); // the blank after LET goes with it
                        continue;
                    }
                    if (kind == KeywordKind::CONSTANT) continue;
                    // DATA: its statement has a loop of its own.
                    line.DATA_LINE = TRUE;
                    append(406, scan.VLSTRING_S);
                    keyword_written(keyword, n);
                    return met(Met::DATA);
                }
                append(406, scan.VLSTRING_S);
                keyword_written(keyword, n);
                continue;
            }
            if (among(rows.label, tables.LINE_LABEL_COUNT)) {
                const int label = static_cast<int>(rows.label);
                tables.LINE_LABEL_COUNTER = label;
                const Text line_text = label_number(label);
                append(423, line_text);
                label_written(written(), line_text.len);
                xref_label_used(label);
                continue;
            }
            if (among(rows.variable, tables.VARIABLE_NAMES_COUNT)) {
                const int row = static_cast<int>(rows.variable);
                if (line.DEF_CONSTANT == TRUE || tables.special_row[row]) [[unlikely]] {
                    t.apart_row = row;
                    return met(Met::VARIABLE_APART);
                }
                // A variable's two-letter name.
                tables.VARIABLE_NAMES_COUNTER = row;
                const Text name = replacement(row);
                append(444, name);
                variable_written(row, written(), name.len);
                xref_name_used(row);
                continue;
            }
            return met(Met::NEW_NAME);
        }
        if (ch == ASC_DOUBLE_QUOTE) {
            // On a copy, as advance_apart: the run's cursor stays in registers.
            Cursor at;
            copy_fields(at, c);
            string_statement(at, written(), append);
            copy_fields(c, at);
            continue;
        }
        if (ch == ASC_SINGLE_QUOTE) [[unlikely]] return met(Met::APOSTROPHE);
        if (ch == ASC_AMPERSAND) return met(Met::AMPERSAND);
        if (ch == ASC_EQUALS) {
            translation.EQUALS_FOUND = TRUE;
            equals_read(written());
        }
        if (ch == ASC_COLON) jump_list_ends();
        put(ch);
        step(c);
    }
}

// The line: runs of the common characters and words, each ended by what the
// translator takes out of line; true when the line is written, false when a
// REM leaves it out.
bool translate(LineTranslator& t) {
    bool line_ends = false;
    if (line.DATA_LINE == TRUE && t.data_statement(line_ends) && line_ends) return true;
    for (;;) {
        switch (common_run(t)) {
        case Met::LINE_END: return true;
        case Met::APOSTROPHE: return t.apostrophe();
        case Met::AMPERSAND:
            if (t.hex_or_octal()) return true;
            break;
        case Met::REM: return t.rem();
        case Met::DATA:
            if (t.data_statement(line_ends) && line_ends) return true;
            break;
        case Met::CONSTANT_NUMBER: t.constant_number(); break;
        case Met::VARIABLE_APART: t.variable(t.apart_row); break;
        case Met::NEW_NAME: t.new_name_or_usr_or_fn(); break;
        }
    }
}
} // namespace

bool translate_line(const Cursor& from) {
    LineTranslator t;
    copy_fields(t.c, from);
    t.n = t.out.len;
    const bool written = translate(t);
    t.out.len = t.n;
    return written;
}

} // namespace vpx
