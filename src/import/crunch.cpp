// The CoCo's tokenizer, as far as an import needs it: where it finds a
// keyword in a line it crunches, and what it copies as it stands. It copies
// a quoted string to its closing quote (or the line's end), the rest of the
// line after REM or ', and DATA items up to a : outside quotes; it crunches a
// keyword wherever one begins, except in the letters and digits that follow
// a letter it could not crunch (so FORI=ATOB is FOR, I, =, and the name
// ATOB). The words are those of the keyword table that the CoCo crunches,
// the longest match first: GOTO where the CoCo reads GO and TO is the same
// two tokens.
#include <algorithm>
#include <array>
#include <string>

#include "core/chars.hpp"
#include "import/import.hpp"
#include "tables/tables.hpp"

namespace vpx {

namespace {

// Entries of the keyword table that are no token of the CoCo: volpex's own
// CONSTANT, the option letters of LINE and the like, TAB, which the CoCo
// crunches only with its parenthesis, and RESUME and ERROR, which no CoCo
// BASIC has (RESUME is a name, RE; ERROR is ERR and OR).
constexpr std::string_view NOT_CRUNCHED[] = {"CONSTANT", "OLD", "BF", "PI", "TAB", "RESUME", "ERROR"};
// Tokens of the CoCo that a table may lack: GO of GO TO and GO SUB, SUB, DOS.
constexpr std::string_view ALSO_CRUNCHED[] = {"GO", "SUB", "DOS", "TAB("};

struct CrunchWords {
    // By first letter, longest first.
    std::array<std::vector<std::string_view>, 26> by_letter;
    CrunchWords() {
        auto add = [this](std::string_view w) {
            if (w.size() < 2 || !is_upper(w[0])) return;
            if (std::find(std::begin(NOT_CRUNCHED), std::end(NOT_CRUNCHED), w) != std::end(NOT_CRUNCHED)) return;
            auto& bucket = by_letter[static_cast<std::size_t>(w[0] - 'A')];
            if (std::find(bucket.begin(), bucket.end(), w) == bucket.end()) bucket.push_back(w);
        };
        for (const char* const* k = datav; std::string_view(*k) != "\\"; ++k) add(*k);
        for (std::string_view w : ALSO_CRUNCHED) add(w);
        for (auto& bucket : by_letter)
            std::stable_sort(bucket.begin(), bucket.end(),
                             [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    }
};

const CrunchWords& crunch_words() {
    static const CrunchWords words;
    return words;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool glues(char c) { return is_upper(c) || is_digit(c); }

// The keyword that begins at `at`, or an empty view.
std::string_view keyword_at(std::string_view text, std::size_t at) {
    if (at >= text.size() || !is_upper(text[at])) return {};
    for (std::string_view w : crunch_words().by_letter[static_cast<std::size_t>(text[at] - 'A')])
        if (text.substr(at, w.size()) == w) return w;
    return {};
}

} // namespace

std::vector<Piece> crunch(std::string_view text) {
    std::vector<Piece> pieces;
    crunch(text, pieces);
    return pieces;
}

void crunch(std::string_view text, std::vector<Piece>& pieces) { crunch(text, nullptr, pieces); }

void crunch(std::string_view text, const std::vector<TokenSpan>* tokens, std::vector<Piece>& pieces) {
    pieces.clear();
    const std::size_t n = text.size();
    bool data = false;
    auto piece = [&](PieceKind kind, std::size_t from, std::size_t to) {
        pieces.push_back({kind, text.substr(from, to - from)});
    };
    // A listed line's tokens: where each begins, its end, and what lies in one.
    std::vector<std::size_t> token_end;
    std::vector<bool> in_token;
    if (tokens != nullptr) {
        token_end.assign(n + 1, 0);
        in_token.assign(n + 1, false);
        for (const TokenSpan& t : *tokens) {
            token_end[t.at] = t.at + t.size;
            for (std::size_t k = t.at + 1; k < t.at + t.size; ++k) in_token[k] = true;
        }
    }
    const auto token_at = [&](std::size_t at) { return tokens != nullptr && at < n && token_end[at] != 0; };
    // The keyword at `at`: in a text, the longest word the CoCo crunches
    // there; in a listed line, only where a token begins, and then the
    // longest such word that ends where a token ends or takes in letters
    // only after its tokens (GO and TO are GOTO, LOAD and M are LOADM).
    const auto keyword = [&](std::size_t at) -> std::string_view {
        if (tokens == nullptr) return keyword_at(text, at);
        if (!token_at(at)) return {};
        const std::string_view own = text.substr(at, token_end[at] - at);
        const std::string_view word = keyword_at(text, at);
        if (word.size() <= own.size()) return own;
        std::size_t k = at;
        while (k < at + word.size() && token_at(k)) k = token_end[k];
        for (std::size_t e = k; e < at + word.size(); ++e)
            if (token_at(e) || in_token[e] || !is_upper(text[e])) return own;
        return k > at + word.size() || (at + word.size() < n && in_token[at + word.size()]) ? own : word;
    };
    // Letters and digits glued to a name, up to a token of a listed line.
    const auto glued = [&](std::size_t at) { return at < n && glues(text[at]) && !token_at(at); };
    for (std::size_t i = 0; i < n;) {
        const char c = text[i];
        std::size_t j = i + 1;
        if (c == ' ') {
            while (j < n && text[j] == ' ') ++j;
            piece(PieceKind::BLANK, i, j);
        } else if (c == '"') {
            const std::size_t close = text.find('"', j);
            j = close == std::string_view::npos ? n : close + 1;
            piece(PieceKind::STRING, i, j);
        } else if (c == ':') {
            data = false;
            piece(PieceKind::OTHER, i, j);
        } else if (data && !token_at(i)) {
            // In a listed line the colon stored before ELSE is not shown: a
            // token ends the items too.
            while (j < n && text[j] != ':' && text[j] != '"' && !token_at(j)) ++j;
            piece(PieceKind::DATA, i, j);
        } else if (c == '?') {
            piece(PieceKind::KEYWORD, i, j);
        } else if (c == '\'') {
            piece(PieceKind::KEYWORD, i, j);
            if (j < n) piece(PieceKind::COMMENT, j, n);
            j = n;
        } else if (is_digit(c) || c == '.') {
            while (j < n && (is_digit(text[j]) || text[j] == '.')) ++j;
            // An exponent, as the CoCo reads a number: an E that starts no
            // keyword, a sign, the digits; a letter after them starts a name
            // (1E5X is the number 1E5 and X).
            if (j < n && text[j] == 'E' && keyword(j).empty()) {
                ++j;
                if (j + 1 < n && (text[j] == '+' || text[j] == '-') && is_digit(text[j + 1])) ++j;
                while (j < n && is_digit(text[j])) ++j;
            }
            piece(PieceKind::NUMBER, i, j);
        } else if (c == '&') {
            if (keyword(j).empty())
                while (glued(j)) ++j;
            piece(PieceKind::LITERAL, i, j);
        } else if (is_upper(c)) {
            data = false;
            const std::string_view k = keyword(i);
            if (!k.empty()) {
                j = i + k.size();
                piece(PieceKind::KEYWORD, i, j);
                if (k == "REM") {
                    if (j < n) piece(PieceKind::COMMENT, j, n);
                    j = n;
                }
                if (k == "DATA") data = true;
            } else {
                while (glued(j)) ++j;
                if (j < n && text[j] == '$' && !token_at(j)) ++j;
                piece(PieceKind::NAME, i, j);
            }
        } else {
            piece(PieceKind::OTHER, i, j);
        }
        i = j;
    }
}

} // namespace vpx
