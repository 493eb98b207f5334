// What a comment leaves of its line, for both translators: REM and the
// apostrophe (the CoCo's short REM, stored as a colon and a token). Without
// -r a comment's text never reaches the output; REM is written, and so is
// the apostrophe only where the line needs it: after THEN or ELSE (the
// statement there would be empty) and alone on a label's line (which a jump
// may reach). An indented line that holds only a comment is left out as a
// column-one comment is. With -p REM goes as the apostrophe does. With -r
// the comment is written with its text as the source has it.
#include <cctype>
#include <string_view>

#include "core/run.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"

namespace vpx {

namespace {
const FixedText REM_WORD = literal("REM");
const FixedText APOSTROPHE_WORD = literal("'");

bool word_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }

// Whether the written text ends with the keyword, as a word.
bool ends_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    const std::string_view tail = text.substr(text.size() - word.size());
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(tail[i])) != word[i]) return false;
    return text.size() == word.size() || !word_char(text[text.size() - word.size() - 1]);
}

// How much of the written statements (`before`, no blank at its end) stays
// when a comment after them goes: the colons and blanks at its end go too,
// unless that leaves nothing or a THEN or ELSE with no statement after it.
std::size_t statement_end(std::string_view before) {
    const std::size_t last = before.find_last_not_of(": ");
    if (last == std::string_view::npos) return before.size();
    const std::string_view rest = before.substr(0, last + 1);
    if (ends_with_word(rest, "THEN") || ends_with_word(rest, "ELSE")) return before.size();
    return rest.size();
}

// Appended to the output line; a line that would pass the limit stops the
// run as every append does.
void add_to_line(StrVal& out, Text text) {
    if (join(out, out, text) != 0) translation_too_long();
}

// The comment's text as the source has it, a TAB read as a blank.
void add_comment_text(StrVal& out, std::string_view text) {
    if (static_cast<std::size_t>(out.len) + text.size() > static_cast<std::size_t>(STRING_LIMIT)) translation_too_long();
    for (const char ch : text) out.buf[out.len++] = ch == '\t' ? ' ' : ch;
}
} // namespace

bool comment_met(CommentKind kind, int text_at) {
    StrVal& out = line.OUTPUT_STRING_S;
    const int number = tables.LN__S.len;
    const std::string_view source = line.IN_LINE_S.view();
    const bool indented = !source.empty() && (source[0] == ' ' || source[0] == '\t');
    const std::string_view written = out.view().substr(static_cast<std::size_t>(number));
    const std::size_t last = written.find_last_not_of(' ');
    const bool nothing_before = last == std::string_view::npos;
    const FixedText& keyword = kind == CommentKind::REM ? REM_WORD : APOSTROPHE_WORD;

    if (options.remarks) {
        // -r: the comment kept, on every line that holds one.
        add_to_line(out, keyword);
        const std::size_t from = static_cast<std::size_t>(text_at);
        if (from < source.size()) add_comment_text(out, source.substr(from));
        return true;
    }
    if (kind == CommentKind::REM) {
        if (line.VLSTRING_COUNT == 1 && nothing_before_rem()) return false;
    } else if (nothing_before && indented) {
        return false;
    }
    const std::string_view before = nothing_before ? std::string_view{} : written.substr(0, last + 1);
    const bool needed = nothing_before || ends_with_word(before, "THEN") || ends_with_word(before, "ELSE");
    if (needed && !(options.pack && nothing_before)) {
        add_to_line(out, keyword);
        return true;
    }
    if (kind == CommentKind::REM && !options.pack) {
        add_to_line(out, keyword);
        return true;
    }
    // The comment goes, and with it the colons and blanks before it, unless
    // the statement before them would be left empty (under -p it is: the
    // line then holds nothing).
    const std::size_t kept = options.pack && before.find_first_not_of(": ") == std::string_view::npos
                                 ? 0
                                 : statement_end(before);
    // -p: REM goes as the apostrophe does. The line as it would be without
    // -p stays in the buffer past the packed line's end, for the saving the
    // console tells: with its REM, or the apostrophe alone on a label's line.
    if (options.pack) {
        int full = number + static_cast<int>(kept);
        if (kind == CommentKind::REM || nothing_before) {
            full = number + static_cast<int>(written.size());
            out.len = full;
            add_to_line(out, keyword);
            full = out.len;
        }
        translation.unpacked_length = full;
    }
    out.len = number + static_cast<int>(kept);
    return true;
}

} // namespace vpx
