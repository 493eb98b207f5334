// The keyword tables of the four BASICs in the order the ROM searches them,
// the crunch of a line and its listing. The crunch follows the ROM's loop
// character by character: an "illegal token" flag (a name's letters and
// digits are copied), a DATA flag (copied up to a colon), the string and
// comment copies, ? and ', the digits, colon and semicolon stored as they
// are, and the keyword search at everything else. The search compares the
// dictionary's bytes (each keyword's last with bit 7 set) by subtraction as
// the ROM does; for a line of 7-bit text that is the same as finding the
// first keyword, in the ROM's order, that the text begins with, which is
// what the hot path does through an index by first character.
#include "basic/tokens.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vpx {

namespace {

// A table of keywords, and the number of its first token ($80 plus it).
struct Table {
    const std::string_view* words;
    int count;
    int first;
};

constexpr std::string_view COLOR_STATEMENTS[] = {
    "FOR", "GO", "REM", "'", "ELSE", "IF", "DATA", "PRINT", "ON", "INPUT", "END", "NEXT", "DIM", "READ",
    "RUN", "RESTORE", "RETURN", "STOP", "POKE", "CONT", "LIST", "CLEAR", "NEW", "CLOAD", "CSAVE", "OPEN",
    "CLOSE", "LLIST", "SET", "RESET", "CLS", "MOTOR", "SOUND", "AUDIO", "EXEC", "SKIPF", "TAB(", "TO", "SUB",
    "THEN", "NOT", "STEP", "OFF", "+", "-", "*", "/", "^", "AND", "OR", ">", "=", "<"};
constexpr std::string_view EXTENDED_STATEMENTS[] = {
    "DEL", "EDIT", "TRON", "TROFF", "DEF", "LET", "LINE", "PCLS", "PSET", "PRESET", "SCREEN", "PCLEAR", "COLOR",
    "CIRCLE", "PAINT", "GET", "PUT", "DRAW", "PCOPY", "PMODE", "PLAY", "DLOAD", "RENUM", "FN", "USING"};
constexpr std::string_view DISK_STATEMENTS[] = {
    "DIR", "DRIVE", "FIELD", "FILES", "KILL", "LOAD", "LSET", "MERGE", "RENAME", "RSET", "SAVE", "WRITE",
    "VERIFY", "UNLOAD", "DSKINI", "BACKUP", "COPY", "DSKI$", "DSKO$", "DOS"};
constexpr std::string_view SUPER_STATEMENTS[] = {
    "WIDTH", "PALETTE", "HSCREEN", "LPOKE", "HCLS", "HCOLOR", "HPAINT", "HCIRCLE", "HLINE", "HGET", "HPUT",
    "HBUFF", "HPRINT", "ERR", "BRK", "LOCATE", "HSTAT", "HSET", "HRESET", "HDRAW", "CMP", "RGB", "ATTR"};
constexpr std::string_view COLOR_FUNCTIONS[] = {
    "SGN", "INT", "ABS", "USR", "RND", "SIN", "PEEK", "LEN", "STR$", "VAL", "ASC", "CHR$", "EOF", "JOYSTK",
    "LEFT$", "RIGHT$", "MID$", "POINT", "INKEY$", "MEM"};
constexpr std::string_view EXTENDED_FUNCTIONS[] = {
    "ATN", "COS", "TAN", "EXP", "FIX", "LOG", "POS", "SQR", "HEX$", "VARPTR", "INSTR", "TIMER", "PPOINT",
    "STRING$"};
constexpr std::string_view DISK_FUNCTIONS[] = {"CVN", "FREE", "LOC", "LOF", "MKN$", "AS"};
constexpr std::string_view SUPER_FUNCTIONS[] = {"LPEEK", "BUTTON", "HPOINT", "ERNO", "ERLIN"};

template <std::size_t N>
constexpr Table table(const std::string_view (&words)[N], int first) {
    return {words, static_cast<int>(N), first};
}

// Each BASIC's tokens follow on from the one before; Super Extended BASIC
// sets its own first numbers ($E2, and $A9 after $FF).
constexpr Table STATEMENT_TABLES[] = {table(COLOR_STATEMENTS, 0x00), table(EXTENDED_STATEMENTS, 0x35),
                                      table(DISK_STATEMENTS, 0x4E), table(SUPER_STATEMENTS, 0x62)};
constexpr Table FUNCTION_TABLES[] = {table(COLOR_FUNCTIONS, 0x00), table(EXTENDED_FUNCTIONS, 0x14),
                                     table(DISK_FUNCTIONS, 0x22), table(SUPER_FUNCTIONS, 0x29)};
static_assert(std::size(COLOR_STATEMENTS) == 0x35 && std::size(EXTENDED_STATEMENTS) == 0x4E - 0x35 &&
              std::size(DISK_STATEMENTS) == 0x62 - 0x4E && 0x62 + std::size(SUPER_STATEMENTS) == 0x79);
static_assert(std::size(COLOR_FUNCTIONS) == 0x14 && std::size(EXTENDED_FUNCTIONS) == 0x22 - 0x14 &&
              std::size(DISK_FUNCTIONS) == 0x28 - 0x22 && 0x29 + std::size(SUPER_FUNCTIONS) == 0x2E);

// A keyword the search may find: its text, its token, and whether it is a
// function's (stored after $FF).
struct Keyword {
    std::string_view text;
    unsigned char token;
    bool function;
};

enum class Kind : unsigned char { PLAIN, QUOTE, QUESTION, APOSTROPHE, OPERATOR, SEARCH };

struct Dictionary {
    // The tables as the ROM holds them, in its order: the statements', then
    // the functions'; each keyword's last byte with bit 7 set.
    struct Packed {
        std::vector<unsigned char> bytes;
        int count;
        int first;
        bool function;
    };
    std::array<Packed, 8> packed;
    // By a text's first two characters (a second past the text's end is
    // 0), the keywords it may begin with, in the ROM's order: those whose
    // first two characters they are, and the keywords of one character.
    std::vector<Keyword> candidates;
    std::array<std::uint16_t, 128 * 128> first_candidate {};
    std::array<std::uint8_t, 128 * 128> candidate_count {};
    // What the crunch does at a character outside strings, comments and
    // DATA; and the token of each operator of one character.
    std::array<Kind, 256> kind {};
    std::array<unsigned char, 128> operator_token {};
    std::array<std::string_view, 128> statement {}; // by token - $80
    std::array<std::string_view, 128> function {};

    int tables = 0; // of the statements', and as many of the functions'

    // The tables of the BASICs up to `tables` (1: Color BASIC, 4: all four).
    explicit Dictionary(int tables_present) : tables(tables_present) {
        std::vector<Keyword> in_order;
        std::size_t t = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int which = 0; which < tables; ++which) {
                const Table& tab = (pass == 0 ? STATEMENT_TABLES : FUNCTION_TABLES)[which];
                Packed& p = packed[t++];
                p.count = tab.count;
                p.first = tab.first;
                p.function = pass == 1;
                for (int k = 0; k < tab.count; ++k) {
                    const std::string_view w = tab.words[k];
                    for (std::size_t i = 0; i < w.size(); ++i)
                        p.bytes.push_back(static_cast<unsigned char>(w[i] | (i + 1 == w.size() ? 0x80 : 0)));
                    const auto token = static_cast<unsigned char>(0x80 | (tab.first + k));
                    in_order.push_back({w, token, pass == 1});
                    (pass == 0 ? statement : function)[static_cast<std::size_t>(tab.first + k)] = w;
                }
            }
        }
        // Each keyword under the pairs that begin with it (a keyword of one
        // character under every pair of its character), in the ROM's order:
        // counted, then placed.
        const auto pairs_of = [](const Keyword& k, auto each) {
            const std::size_t c0 = static_cast<unsigned char>(k.text[0]);
            if (k.text.size() == 1) {
                for (std::size_t c1 = 0; c1 < 128; ++c1) each(c0 * 128 + c1);
            } else {
                each(c0 * 128 + static_cast<unsigned char>(k.text[1]));
            }
        };
        for (const Keyword& k : in_order) pairs_of(k, [&](std::size_t pair) { ++candidate_count[pair]; });
        std::size_t placed = 0;
        for (std::size_t pair = 0; pair < first_candidate.size(); ++pair) {
            first_candidate[pair] = static_cast<std::uint16_t>(placed);
            placed += candidate_count[pair];
        }
        candidates.resize(placed);
        std::array<std::uint8_t, 128 * 128> filled {};
        for (const Keyword& k : in_order)
            pairs_of(k, [&](std::size_t pair) { candidates[first_candidate[pair] + filled[pair]++] = k; });
        for (int c = 0; c < 256; ++c) {
            Kind& k = kind[static_cast<std::size_t>(c)];
            if (c == '"') k = Kind::QUOTE;
            else if (c == '?') k = Kind::QUESTION;
            else if (c == '\'') k = Kind::APOSTROPHE;
            else if (c >= 'A' && c <= 'Z') k = Kind::SEARCH;
            else if (c >= 0x80) k = Kind::SEARCH; // compared as the ROM compares it
            else k = Kind::PLAIN;                 // digits, : ; blanks, lower case and the rest: no keyword begins so
        }
        for (const Keyword& k : in_order) {
            if (k.text.size() != 1 || k.text[0] == '\'') continue;
            const auto c = static_cast<unsigned char>(k.text[0]);
            kind[c] = Kind::OPERATOR;
            operator_token[c] = k.token;
        }
        // LIST shows the byte in the gap before LPEEK as LPEEK.
        if (tables == 4) function[0x28] = function[0x29];
    }
};

const Dictionary& dictionary(CocoBasic basic = CocoBasic::SUPER) {
    // Each made the first time it is asked for.
    switch (basic) {
    case CocoBasic::COLOR: {
        static const Dictionary color(1);
        return color;
    }
    case CocoBasic::EXTENDED: {
        static const Dictionary extended(2);
        return extended;
    }
    case CocoBasic::DISK: {
        static const Dictionary disk(3);
        return disk;
    }
    case CocoBasic::SUPER: break;
    }
    static const Dictionary super(4);
    return super;
}

bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The keyword found at text[at]: its length (0 when none), its token and
// whether it is a function's. The ROM's comparison, byte by byte.
std::size_t rom_search(const Dictionary& d, std::string_view text, std::size_t at, unsigned char& token,
                       bool& function) {
    const auto in = [&](std::size_t i) -> unsigned { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (int t = 0; t < 2 * d.tables; ++t) {
        const Dictionary::Packed& p = d.packed[static_cast<std::size_t>(t)];
        const std::vector<unsigned char>& bytes = p.bytes;
        std::size_t y = 0;
        for (int k = 0; k < p.count; ++k) {
            std::size_t x = at;
            unsigned difference = 1;
            while (y < bytes.size()) {
                difference = (bytes[y++] - in(x++)) & 0xFFu;
                if (difference != 0) break;
            }
            if (difference == 0x80) {
                token = static_cast<unsigned char>(0x80 | (p.first + k));
                function = p.function;
                return x - at;
            }
            // Back one byte, then past the next keyword's end.
            --y;
            while (y < bytes.size() && bytes[y] < 0x80) ++y;
            if (++y > bytes.size()) break;
        }
    }
    return 0;
}

// The same for a line with no byte over 127: the first keyword, in the
// ROM's order, that the text at `at` begins with.
std::size_t fast_search(const Dictionary& d, std::string_view text, std::size_t at, unsigned char& token,
                        bool& function) {
    const std::size_t left = text.size() - at;
    const char* here = text.data() + at;
    const std::size_t pair = static_cast<std::size_t>(here[0]) * 128 + (left > 1 ? static_cast<std::size_t>(here[1]) : 0);
    const Keyword* k = d.candidates.data() + d.first_candidate[pair];
    for (const Keyword* end = k + d.candidate_count[pair]; k != end; ++k) {
        const std::size_t size = k->text.size();
        if (size > left) continue;
        std::size_t i = 2;
        while (i < size && here[i] == k->text[i]) ++i;
        if (i >= size) {
            token = k->token;
            function = k->function;
            return size;
        }
    }
    return 0;
}

} // namespace

bool has_high_byte(std::string_view text) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080u) != 0;
}

std::size_t keyword_at(std::string_view text, std::size_t at, CocoBasic basic, bool exact, unsigned char& token,
                       bool& function) {
    const Dictionary& d = dictionary(basic);
    return exact ? rom_search(d, text, at, token, function) : fast_search(d, text, at, token, function);
}

std::string_view statement_keyword(unsigned char token) {
    return token >= 0x80 ? dictionary().statement[token - 0x80u] : std::string_view{};
}

std::string_view function_keyword(unsigned char token) {
    return token >= 0x80 ? dictionary().function[token - 0x80u] : std::string_view{};
}

unsigned char* crunch_into(std::string_view text, unsigned char* out, CocoBasic basic, bool seven_bit) {
    const Dictionary& d = dictionary(basic);
    const bool exact = !seven_bit && has_high_byte(text);
    const std::size_t n = text.size();
    const auto* const t = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    const auto copy = [&](std::size_t to) {
        std::memcpy(out, t + i, to - i);
        out += to - i;
        i = to;
    };
    // A quoted string copied to its closing quote, or the line's end.
    const auto copy_string = [&] {
        const void* close = std::memchr(t + i + 1, '"', n - i - 1);
        copy(close == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(close) - t) + 1);
    };
    while (i < n) {
        const unsigned char c = t[i];
        switch (d.kind[c]) {
        case Kind::PLAIN: // stored as it stands, and so is what follows of its kind
            do *out++ = t[i++];
            while (i < n && d.kind[t[i]] == Kind::PLAIN);
            continue;
        case Kind::QUOTE: copy_string(); continue;
        case Kind::QUESTION:
            *out++ = TOKEN_PRINT;
            ++i;
            continue;
        case Kind::APOSTROPHE:
            *out++ = ':';
            *out++ = TOKEN_APOSTROPHE;
            ++i;
            copy(n);
            continue;
        case Kind::OPERATOR:
            if (!exact) {
                *out++ = d.operator_token[c];
                ++i;
                continue;
            }
            break;
        case Kind::SEARCH: break;
        }
        unsigned char token = 0;
        bool function = false;
        const std::size_t length = exact ? rom_search(d, text, i, token, function) : fast_search(d, text, i, token, function);
        if (length == 0) {
            // No keyword: copied, and an upper-case letter starts a name, whose
            // letters and digits are copied with no keyword looked for.
            *out++ = t[i++];
            if (is_upper(c))
                while (i < n && (is_upper(t[i]) || is_digit(t[i]))) *out++ = t[i++];
            continue;
        }
        i += length;
        if (function) {
            *out++ = TOKEN_FUNCTION;
            *out++ = token;
        } else if (token == TOKEN_ELSE) {
            *out++ = ':';
            *out++ = token;
        } else {
            *out++ = token;
            if (token == TOKEN_REM) {
                copy(n);
            } else if (token == TOKEN_DATA) {
                // The items copied up to a colon outside quotes, which ends them.
                while (i < n) {
                    const unsigned char e = t[i];
                    if (e == '"') {
                        copy_string();
                        continue;
                    }
                    *out++ = e;
                    ++i;
                    if (e == ':') break;
                }
            }
        }
    }
    return out;
}

void crunch_line(std::string_view text, std::vector<unsigned char>& out, CocoBasic basic) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size() + 1);
    unsigned char* end = crunch_into(text, out.data() + start, basic);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool list_line(const unsigned char* bytes, std::size_t size, std::string& out, std::size_t& bad,
               std::vector<TokenSpan>* spans) {
    enum class Copy { NONE, STRING, REST, DATA, DATA_STRING };
    Copy copy = Copy::NONE;
    const auto keyword = [&](std::string_view k) {
        if (spans != nullptr) spans->push_back({out.size(), k.size()});
        out += k;
    };
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        switch (copy) {
        case Copy::REST: out += static_cast<char>(c); continue;
        case Copy::STRING:
        case Copy::DATA_STRING:
            out += static_cast<char>(c);
            if (c == '"') copy = copy == Copy::STRING ? Copy::NONE : Copy::DATA;
            continue;
        case Copy::DATA:
            if (c != ':') {
                out += static_cast<char>(c);
                if (c == '"') copy = Copy::DATA_STRING;
                continue;
            }
            copy = Copy::NONE; // the colon ends the items, and is listed as code
            break;
        case Copy::NONE: break;
        }
        if (c < 0x80) {
            // The colon stored before ' and ELSE is not shown.
            if (c == ':' && i + 1 < size && (bytes[i + 1] == TOKEN_APOSTROPHE || bytes[i + 1] == TOKEN_ELSE)) continue;
            out += static_cast<char>(c);
            if (c == '"') copy = Copy::STRING;
            continue;
        }
        if (c == TOKEN_FUNCTION) {
            const std::string_view k = i + 1 < size ? function_keyword(bytes[i + 1]) : std::string_view{};
            if (k.empty()) {
                bad = i;
                return false;
            }
            keyword(k);
            ++i;
            continue;
        }
        const std::string_view k = statement_keyword(c);
        if (k.empty()) {
            bad = i;
            return false;
        }
        keyword(k);
        if (c == TOKEN_REM || c == TOKEN_APOSTROPHE) copy = Copy::REST;
        if (c == TOKEN_DATA) copy = Copy::DATA;
    }
    return true;
}

} // namespace vpx
