// The #CONSTANT line's value, taken when the line ends: an expression of
// numbers, earlier constants and quoted strings (core/constant_value), and
// the messages of a definition that defines nothing. The line's scan goes as
// it always went and stores a literal value as it is written; a computed
// value replaces it. And the warning for a directive word in lower case.
#include <string_view>

#include "core/chars.hpp"
#include "core/constant_value.hpp"
#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"
#include "tables/indexed.hpp"
#include "tables/lookup.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"
#include "xref/xref.hpp"

namespace vpx {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view name_of(int row) { return tables.VARIABLE_NAMES_S[row].cell(tables.VARIABLE_NAMES_NAME).view(); }

// An earlier constant of that name (not the row being defined).
KnownConstant earlier_constant(std::string_view name, int defining) {
    KnownConstant k;
    if (name.size() > static_cast<std::size_t>(STRING_LIMIT)) return k;
    StrVal word;
    word.len = static_cast<int>(name.size());
    for (int i = 0; i < word.len; ++i) word.buf[i] = name[static_cast<std::size_t>(i)];
    const int slot = name_index.find(NameIndex::key(word));
    int row = slot >= 0 ? name_index.row(slot, Table::VARIABLES) : 0;
    if (row == 0 || row > tables.VARIABLE_NAMES_COUNT) return k;
    if (tables.moved_to_row[row] != 0) row = tables.moved_to_row[row];
    if (row == defining || !tables.constant_row[row]) return k;
    k.found = true;
    k.is_string = name.back() == '$';
    k.number = tables.constant_number_row[row];
    std::string_view text = replacement(row).view();
    if (k.is_string) {
        if (!text.empty() && text.front() == '"') text.remove_prefix(1);
        if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    }
    k.text = text;
    return k;
}

bool is_word_char(char c) { return is_upper(c) || is_lower(c) || is_digit(c) || c == '_' || c == '~'; }

// The row entered for the name being defined, taken out again: the name
// stays a name. Names that its strings drew after it keep their rows.
void undefine(int row) {
    remove_row(row);
    xref_name_removed(row);
}

// The word a #CONSTANT line names before its "=" (or, without one, up to
// an apostrophe or the line's end): the last word there after the directive
// word, in upper case as the scan takes it, with the "$" after it (REM too);
// empty when there is none.
std::string defined_word(std::string_view text) {
    std::string last;
    bool directive_passed = false;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '=' && text[i] != '\'') {
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        if (!is_word_char(text[i])) {
            ++i;
            continue;
        }
        std::string word;
        for (; i < text.size() && is_word_char(text[i]); ++i)
            word.push_back(is_lower(text[i]) ? static_cast<char>(text[i] - ASC_CASE_OFFSET) : text[i]);
        if (i < text.size() && text[i] == '$') {
            word.push_back('$');
            ++i;
        }
        if (!directive_passed && word == "CONSTANT") {
            directive_passed = true;
            continue;
        }
        last = std::move(word);
    }
    return last;
}

// A word named to be defined that the scan took for no name: a number, a
// keyword or a label (the error, true), or none of them (false).
bool name_taken_otherwise(const std::string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(STRING_LIMIT)) return false;
    if (name.find_first_not_of("0123456789E") == std::string::npos) {
        report(Message::CONSTANT_NAME_NUMBER, {std::string_view(name)});
        return true;
    }
    StrVal word;
    word.len = static_cast<int>(name.size());
    for (int i = 0; i < word.len; ++i) word.buf[i] = name[static_cast<std::size_t>(i)];
    const IndexedWord found(word);
    if (found.keyword_row() != 0 || is_usr_with_digit(name)) {
        report(Message::CONSTANT_NAME_KEYWORD, {std::string_view(name)});
        return true;
    }
    if (found.label_row() != 0) {
        report(Message::CONSTANT_NAME_LABEL, {std::string_view(name)});
        return true;
    }
    return false;
}

// FN and a name: the CoCo takes such a word for a call of a function.
bool is_fn_word(std::string_view name) { return name.size() > 2 && name.starts_with("FN"); }

} // namespace

void definition_begins() {
    translation.defined_again_row = 0;
    translation.definition_name_end = 0;
    translation.definition_value_end = 0;
    translation.definition_strings.clear();
    tables.defining_row_used = false;
}

void definition_names_another() {
    // The row entered for the name before it goes again.
    if (tables.CONSTANT_INDEX != 0) undefine(tables.CONSTANT_INDEX);
    tables.CONSTANT_INDEX = 0;
    translation.defined_again_row = 0;
}

void definition_names_earlier(int row, int name_end) {
    if (translation.EQUALS_FOUND == TRUE) return;
    definition_names_another();
    if (tables.moved_to_row[row] != 0) row = tables.moved_to_row[row];
    translation.defined_again_row = row;
    if (tables.constant_row[row]) return; // defined twice
    // A variable used before: the constant gets a row of its own, which the
    // variable's uses lead to once it is defined.
    enter_row(378, scan.VLSTRING_S);
    xref_name_entered(tables.VARIABLE_NAMES_COUNT);
    tables.constant_row[tables.VARIABLE_NAMES_COUNT] = true;
    let_or_stop(384, tables.CONSTANT_NAME_S, scan.VLSTRING_S);
    tables.CONSTANT_INDEX = tables.VARIABLE_NAMES_COUNT;
    translation.definition_name_end = name_end;
}

void define_constant() {
    const int row = tables.CONSTANT_INDEX;
    const int again = translation.defined_again_row;
    // The value: after the "=" that follows the name, up to a REM, the end of
    // the line or a byte from 128 up outside a quoted string (where the
    // line's scan ended; inside one it is a character of the string).
    std::string_view text = line.IN_LINE_S.view();
    if (translation.definition_value_end > 0 && static_cast<std::size_t>(translation.definition_value_end) < text.size())
        text = text.substr(0, static_cast<std::size_t>(translation.definition_value_end));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && code_of(text[i]) < 0) {
            text = text.substr(0, i);
            break;
        }
    }
    if (row == 0) {
        if (again != 0) report(Message::CONSTANT_DEFINED_TWICE, {name_of(again)});
        else name_taken_otherwise(defined_word(line.IN_LINE_S.view()));
        return;
    }
    if (is_fn_word(name_of(row))) {
        report(Message::CONSTANT_NAME_KEYWORD, {name_of(row)});
        undefine(row);
        return;
    }
    std::size_t from = translation.definition_name_end > 0 ? static_cast<std::size_t>(translation.definition_name_end - 1) : 0;
    if (from > text.size()) from = text.size();
    std::string_view after = text.substr(from);
    std::size_t at = 0;
    while (at < after.size() && (after[at] == ' ' || after[at] == '\t')) ++at;
    const bool has_equals = at < after.size() && after[at] == '=';
    const std::string_view value = has_equals ? after.substr(at + 1) : after;
    const std::string_view written = trimmed(value);
    const std::string_view name = name_of(row);

    if (!has_equals || quoted) {
        report(has_equals ? Message::CONSTANT_NO_END_QUOTE : Message::CONSTANT_NO_EQUALS, {});
        undefine(row);
        return;
    }
    ConstantValue v;
    if (!tables.defining_row_used) {
        v = constant_value(
            value, [row](std::string_view n) { return earlier_constant(n, row); }, translation.definition_strings);
    } else {
        v.fault = ValueFault::NOT_A_VALUE;
    }
    const bool string_name = !name.empty() && name.back() == '$';
    if (v.fault == ValueFault::TOO_DEEP) {
        report(Message::CONSTANT_TOO_DEEP, {});
    } else if (v.fault == ValueFault::NOT_A_VALUE) {
        report(Message::CONSTANT_NOT_A_VALUE, {written});
    } else if (v.is_string != string_name) {
        report(Message::CONSTANT_TYPE, {name});
    } else if (v.fault == ValueFault::OUT_OF_RANGE) {
        report(Message::CONSTANT_OUT_OF_RANGE, {written});
    } else if (v.fault == ValueFault::DIVIDE_BY_ZERO) {
        report(Message::CONSTANT_DIVIDES_BY_ZERO, {});
    } else {
        // A literal keeps the text the scan stored for it.
        Cell& stored = replacement(row);
        if (!v.one_literal || stored.view() == "Pending") {
            static StrVal computed;
            computed.len = static_cast<int>(v.text.size());
            for (int i = 0; i < computed.len; ++i) computed.buf[i] = v.text[static_cast<std::size_t>(i)];
            let_or_stop(434, stored, computed);
        }
        tables.constant_number_row[row] = v.number;
        tables.negative_row[row] = v.negative;
        tables.special_row[row] = v.negative;
        if (again != 0) {
            report(Message::CONSTANT_USED_BEFORE, {tables.entered_line_row[again], name});
            tables.moved_to_row[again] = row;
            tables.special_row[again] = true;
        }
        return;
    }
    undefine(row); // the constant is not defined: its name stays a name
}

void directive_case_warnings(std::string_view text) {
    static constexpr std::string_view WORDS[] = {"CONSTANT", "LIST_ON", "LIST_OFF", "XREF_ON", "XREF_OFF"};
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_word_char(text[i])) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < text.size() && is_word_char(text[e])) ++e;
        const std::string_view word = text.substr(i, e - i);
        for (const std::string_view d : WORDS) {
            if (word.size() != d.size()) continue;
            bool same = true;
            for (std::size_t j = 0; j < d.size() && same; ++j) {
                const char c = word[j];
                same = (is_lower(c) ? static_cast<char>(c - ASC_CASE_OFFSET) : c) == d[j];
            }
            if (same) {
                report(Message::DIRECTIVE_CASE, {word});
                return;
            }
        }
        i = e;
    }
}

} // namespace vpx
