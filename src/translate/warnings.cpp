// The warnings for translations that cannot be what the programmer meant:
// a jump to a word that is no label or to a line that is not written, a
// number and a name written together, a label followed by "=" or used as a
// value, a keyword used as a variable, a lower-case letter in a DRAW or PLAY
// string (pass 2), a label that is a keyword or a line number (pass 1). None
// of them changes the translation. They look back on the output line, which
// holds keywords in upper case, two-letter names, numbers and quoted strings.
#include <algorithm>
#include <array>

#include "io/lanes.hpp"
#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"

namespace vpx {


namespace {
bool is_word_char(char c) {
    const int code = code_of(c);
    return is_upper(code) || is_lower(code) || is_digit(code) || c == '_' || c == '$' || c == '.';
}

// The word that ends at `end` in `text` (empty when none does); `start` is
// left at its first character.
std::string_view word_before(std::string_view text, std::size_t end, std::size_t& start) {
    start = end;
    while (start > 0 && is_word_char(text[start - 1])) --start;
    return text.substr(start, end - start);
}

std::size_t skip_blanks_back(std::string_view text, std::size_t end) {
    while (end > 0 && text[end - 1] == ' ') --end;
    return end;
}

// The word right before position `end` of the output line, blanks between
// skipped; the line number in front of the line is no word.
std::string_view word_right_before(std::string_view text, std::size_t end, std::size_t& start) {
    end = skip_blanks_back(text, end);
    if (end <= static_cast<std::size_t>(tables.LN__S.len)) {
        start = end;
        return {};
    }
    return word_before(text, end, start);
}

bool is_then_or_else(std::string_view word) { return word == "THEN" || word == "ELSE"; }

// A statement begins at `end`: at the line's start, after a ":", a THEN or an ELSE.
bool statement_begins(std::string_view text, std::size_t end) {
    end = skip_blanks_back(text, end);
    if (end <= static_cast<std::size_t>(tables.LN__S.len)) return true;
    if (text[end - 1] == ':') return true;
    std::size_t start = 0;
    return is_then_or_else(word_before(text, end, start));
}

// The source's next word after position pos (1-based), blanks and TABs skipped:
// what stands there is the line's end, a ":" or ELSE.
bool statement_ends_after(int pos) {
    const std::string_view text = line.IN_LINE_S.view();
    std::size_t i = static_cast<std::size_t>(pos - 1);
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size() || text[i] == ':') return true;
    if (text.size() - i < 4) return false;
    for (std::size_t k = 0; k < 4; ++k)
        if ((text[i + k] & ~0x20) != "ELSE"[k]) return false;
    return true;
}

// The position (1-based) past the name that begins at pos in the source.
// The characters of a name's body: letters, digits, "_" and "~", one test
// of a table for each.
constexpr auto NAME_BODY = [] {
    std::array<bool, 256> in{};
    for (int c = 0; c < 256; ++c) {
        in[static_cast<std::size_t>(c)] = is_upper(c) || is_lower(c) || is_digit(c) || c == '_' || c == '~';
    }
    return in;
}();

int past_name(int pos) {
    const std::string_view text = line.IN_LINE_S.view();
    std::size_t i = static_cast<std::size_t>(pos - 1);
    while (i < text.size() && NAME_BODY[static_cast<unsigned char>(text[i])]) ++i;
    if (i < text.size() && text[i] == '$') ++i;
    return static_cast<int>(i) + 1;
}
} // namespace

void jump_keyword(const StrVal& keyword) { keyword_met(keyword_kind_of(keyword.view())); }

void variable_warnings(int row, std::string_view written, int length) {
    const std::string_view name = tables.VARIABLE_NAMES_S[row].cell(tables.VARIABLE_NAMES_NAME).view();
    if (translation.jump_list_open == JumpPlace::LIST) {
        report(Message::JUMP_TARGET_NOT_LABEL, {name});
    } else if (translation.jump_list_open == JumpPlace::AFTER_KEYWORD) {
        // After THEN or ELSE, a variable that a statement's end follows is a
        // jump (THEN X = 1 is an assignment).
        std::size_t start = 0;
        const std::size_t before = written.size() - static_cast<std::size_t>(length);
        if (is_then_or_else(word_right_before(written, before, start)) &&
            statement_ends_after(past_name(translation.NUMBER_START)))
            report(Message::JUMP_TARGET_NOT_LABEL, {name});
    }
    if (tables.runs_together_row[row]) report(Message::NUMBER_AND_NAME_TOGETHER, {name});
}

namespace {
// The rest of statement_name, for a name that no "=" follows at once: out
// of line, so that the common case needs none of its registers saved.
[[gnu::noinline]] void statement_name_apart(int row, std::string_view before, int after);
} // namespace

void statement_name(int row, std::string_view before) {
    if (line.DATA_LINE == TRUE || line.DEF_CONSTANT == TRUE) return;
    // The position after the name (the word just taken, its "$" with it).
    const int after = translation.NUMBER_START + scan.VLSTRING_S.len;
    // Most such names are a variable assigned at once: nothing to say.
    if (!tables.constant_row[row]) {
        const std::string_view source = line.IN_LINE_S.view();
        std::size_t k = static_cast<std::size_t>(after - 1);
        while (k < source.size() && (source[k] == ' ' || source[k] == '\t')) ++k;
        if (k < source.size() && source[k] == '=') return;
    }
    statement_name_apart(row, before, after);
}

namespace {
void statement_name_apart(int row, std::string_view before, int after) {
    // At the line's start or after a ":"; else right after THEN or ELSE,
    // where a name that the statement's end follows is a jump.
    const std::size_t end = skip_blanks_back(before, before.size());
    bool after_for = false;
    if (end > static_cast<std::size_t>(tables.LN__S.len) && before[end - 1] != ':') {
        std::size_t start = 0;
        const std::string_view word = word_before(before, end, start);
        after_for = word == "FOR";
        if (!after_for && (!is_then_or_else(word) || statement_ends_after(after))) return;
    }
    // The name, its subscripts in parentheses, and an "=".
    const std::string_view text = line.IN_LINE_S.view();
    std::size_t i = static_cast<std::size_t>(after - 1);
    const auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    blanks();
    if (i < text.size() && text[i] == '(') {
        int depth = 0;
        bool quoted = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) break;
        }
        if (i < text.size()) ++i;
        blanks();
    }
    const bool assigned = i < text.size() && text[i] == '=';
    const std::string_view name = tables.VARIABLE_NAMES_S[row].cell(tables.VARIABLE_NAMES_NAME).view();
    // GOTO100 has its warning: a number and a name run together.
    if (!tables.constant_row[row] && tables.runs_together_row[row]) return;
    if (tables.constant_row[row] && assigned) report(Message::CONSTANT_ASSIGNED, {name});
    else if (!assigned && !after_for) report(Message::STATEMENT_BEGINS_WITH_NAME, {name});
}
} // namespace

void label_as_value(std::string_view before) {
    if (line.DATA_LINE == TRUE || line.DEF_CONSTANT == TRUE) return;
    // Looked back over a list of line numbers (ON ... GOTO 10, 20; LIST 10-20):
    // a label is a line number only after one of the keywords that take one.
    std::size_t end = before.size();
    for (;;) {
        std::size_t start = 0;
        const std::string_view word = word_right_before(before, end, start);
        if (takes_line_number(word)) return;
        if (!word.empty()) break;
        end = skip_blanks_back(before, start);
        if (end <= static_cast<std::size_t>(tables.LN__S.len) || (before[end - 1] != ',' && before[end - 1] != '-'))
            break;
        // The item before the separator, then what stands before it.
        const std::size_t item_end = skip_blanks_back(before, end - 1);
        word_before(before, item_end, start);
        if (start == item_end) break;
        end = start;
    }
    report(Message::LABEL_USED_AS_VALUE, {tables.LINE_LABELS_S[tables.LINE_LABEL_COUNTER].cell(tables.LINE_LABELS_NAME).view()});
}

void jump_number(const StrVal& number, std::string_view before) {
    if (run.PASS != 2 || line.DATA_LINE == TRUE || line.DEF_CONSTANT == TRUE) return;
    const std::string_view digits = number.view();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    if (translation.jump_list_open == JumpPlace::AFTER_KEYWORD) {
        std::size_t start = 0;
        const std::string_view word = word_right_before(before, before.size(), start);
        if (!is_then_or_else(word) && word != "RUN" && word != "RESTORE") return;
    }
    long long target = 0;
    for (const char d : digits) {
        target = target * 10 + (d - '0');
        if (target > 1'000'000'000'000LL) {
            target = -1;
            break;
        }
    }
    translation.number_jumps.push_back({run.LINE_NUMBER, target, std::string(digits)});
}

void keyword_before_equals(std::string_view before) {
    if (line.DATA_LINE == TRUE || line.DEF_CONSTANT == TRUE) return;
    const std::string_view keyword = tables.KEYWORD_TABLE_S[translation.keyword_row].view();
    if (keyword == "TIMER" || keyword == "MID$" || keyword == "LET" || !is_multi_letter_keyword(keyword)) return;
    if (static_cast<std::size_t>(translation.keyword_end) < keyword.size()) return;
    if (!statement_begins(before, static_cast<std::size_t>(translation.keyword_end) - keyword.size())) return;
    report(Message::KEYWORD_AS_VARIABLE, {keyword});
}

void draw_play_string() {
    if (line.DATA_LINE == TRUE || line.DEF_CONSTANT == TRUE) return;
    const std::string_view text = scan.QSTRING_S.view();
    // Sixteen bytes at a time: the string's buffer has room for sixteen past
    // its limit, and the lanes past its end are left out.
    for (std::size_t at = 0; at < text.size(); at += 16) {
        const unsigned lower = lane_bits(in_range(load_lanes(text.data() + at), 'a', 26));
        const std::size_t left = text.size() - at;
        if ((left >= 16 ? lower : lower & ((1u << left) - 1)) != 0) {
            report(Message::LOWER_CASE_IN_DRAW_PLAY, {text});
            return;
        }
    }
}

// The first word of the statement that `before` (the output line so far,
// which ends outside quotes) ends in: after the line's number, the last ":"
// outside quotes, THEN or ELSE. Looked for backwards, over that statement only.
std::string_view statement_word(std::string_view before, std::string_view& second) {
    const auto line_number = static_cast<std::size_t>(tables.LN__S.len);
    std::size_t start = before.size();
    bool quoted = false;
    for (; start > line_number; --start) {
        const char c = before[start - 1];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == ':') break;
        std::size_t word_start = 0;
        if (is_upper(code_of(c)) && is_then_or_else(word_before(before, start, word_start))) break;
    }
    const auto word_at = [&](std::size_t& at) {
        while (at < before.size() && before[at] == ' ') ++at;
        if (at < before.size() && before[at] == '?') return before.substr(at++, 1);
        const std::size_t from = at;
        while (at < before.size() && is_upper(code_of(before[at]))) ++at;
        return before.substr(from, at - from);
    };
    const std::string_view first = word_at(start);
    second = word_at(start);
    return first;
}

void changed_string(std::string_view before, int end) {
    if (line.DATA_LINE == TRUE || line.DEF_CONSTANT == TRUE) return;
    std::string_view second;
    const std::string_view first = statement_word(before, second);
    if (first != "PRINT" && first != "?" && first != "INPUT" && !(first == "LINE" && second == "INPUT")) return;
    const std::string_view text = line.IN_LINE_S.view();
    const auto from = static_cast<std::size_t>(scan.qstring_start - 1);
    const auto to = std::min(text.size(), static_cast<std::size_t>(end - 1));
    report(Message::PRINTED_STRING_CHANGED, {from < to ? text.substr(from, to - from) : std::string_view()});
}

void label_line_warnings(const StrVal& label, const StrVal& text, int after) {
    const std::string_view t = text.view();
    std::size_t i = static_cast<std::size_t>(after - 1);
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i < t.size() && t[i] == '=') report(Message::LABEL_FOLLOWED_BY_EQUALS, {label});
}

void jumps_pass2_begins(long long lines) {
    translation.number_jumps.clear();
    translation.written_lines.assign(static_cast<std::size_t>(lines / 64 + 1), 0);
}

void jumps_pass2_ends() {
    for (const Translation::NumberJump& jump : translation.number_jumps) {
        const long long t = jump.target;
        const bool written = t >= 1 && static_cast<std::size_t>(t >> 6) < translation.written_lines.size() &&
                             (translation.written_lines[static_cast<std::size_t>(t >> 6)] >> (t & 63) & 1) != 0;
        if (!written) report(Message::JUMP_TO_UNWRITTEN_LINE, {jump.line, std::string_view(jump.text)});
    }
}

void label_warnings(const StrVal& word, const StrVal& text) {
    const std::string_view name = word.view();
    if (!is_control_line(text.view()) && is_multi_letter_keyword(name))
        report(Message::LABEL_IS_KEYWORD, {name});
    if (!translation.line_number_label_said && !name.empty() &&
        name.find_first_not_of("0123456789") == std::string_view::npos) {
        translation.line_number_label_said = true;
        report(Message::LABEL_IS_LINE_NUMBER, {name});
    }
}


} // namespace vpx
