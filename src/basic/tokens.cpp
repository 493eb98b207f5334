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
    // By a keyword's first character, the keywords in the ROM's order.
    std::array<std::vector<Keyword>, 128> by_first;
    std::array<std::string_view, 128> statement {}; // by token - $80
    std::array<std::string_view, 128> function {};

    Dictionary() {
        std::size_t t = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Table& tab : pass == 0 ? STATEMENT_TABLES : FUNCTION_TABLES) {
                Packed& p = packed[t++];
                p.count = tab.count;
                p.first = tab.first;
                p.function = pass == 1;
                for (int k = 0; k < tab.count; ++k) {
                    const std::string_view w = tab.words[k];
                    for (std::size_t i = 0; i < w.size(); ++i)
                        p.bytes.push_back(static_cast<unsigned char>(w[i] | (i + 1 == w.size() ? 0x80 : 0)));
                    const auto token = static_cast<unsigned char>(0x80 | (tab.first + k));
                    by_first[static_cast<unsigned char>(w[0])].push_back({w, token, pass == 1});
                    (pass == 0 ? statement : function)[static_cast<std::size_t>(tab.first + k)] = w;
                }
            }
        }
        // LIST shows the byte in the gap before LPEEK as LPEEK.
        function[0x28] = function[0x29];
    }
};

const Dictionary& dictionary() {
    static const Dictionary d;
    return d;
}

bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The keyword found at text[at]: its length (0 when none), its token and
// whether it is a function's. The ROM's comparison, byte by byte.
std::size_t rom_search(const Dictionary& d, std::string_view text, std::size_t at, unsigned char& token,
                       bool& function) {
    const auto in = [&](std::size_t i) -> unsigned { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (const Dictionary::Packed& p : d.packed) {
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
    for (const Keyword& k : d.by_first[static_cast<unsigned char>(text[at])]) {
        if (text.size() - at >= k.text.size() && text.compare(at, k.text.size(), k.text) == 0) {
            token = k.token;
            function = k.function;
            return k.text.size();
        }
    }
    return 0;
}

bool has_high_byte(std::string_view text) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < 8; ++b) word |= std::uint64_t{static_cast<unsigned char>(text[i + b])} << (8 * b);
        high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080u) != 0;
}

} // namespace

std::string_view statement_keyword(unsigned char token) {
    return token >= 0x80 ? dictionary().statement[token - 0x80u] : std::string_view{};
}

std::string_view function_keyword(unsigned char token) {
    return token >= 0x80 ? dictionary().function[token - 0x80u] : std::string_view{};
}

void crunch_line(std::string_view text, std::vector<unsigned char>& out) {
    const Dictionary& d = dictionary();
    const bool exact = has_high_byte(text);
    const std::size_t n = text.size();
    bool in_name = false; // the ROM's "illegal token" flag: a name's letters and digits follow
    bool in_data = false;
    std::size_t i = 0;
    const auto copy_rest = [&] {
        out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i), text.end());
        i = n;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i++]);
        if (in_name) {
            if (is_upper(c) || is_digit(c)) {
                out.push_back(c);
                continue;
            }
            in_name = false;
        }
        if (c == ' ') {
            out.push_back(c);
            continue;
        }
        if (c == '"') { // copied to the closing quote, or the line's end
            out.push_back(c);
            const std::size_t close = text.find('"', i);
            const std::size_t end = close == std::string_view::npos ? n : close + 1;
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                       text.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
            continue;
        }
        if (in_data) {
            out.push_back(c);
            if (c == ':') in_data = false;
            continue;
        }
        if (c == '?') {
            out.push_back(TOKEN_PRINT);
            continue;
        }
        if (c == '\'') {
            out.push_back(':');
            out.push_back(TOKEN_APOSTROPHE);
            copy_rest();
            break;
        }
        if (c >= '0' && c <= ';') { // digits, colon and semicolon
            out.push_back(c);
            continue;
        }
        unsigned char token = 0;
        bool function = false;
        const std::size_t at = i - 1;
        const std::size_t length = exact ? rom_search(d, text, at, token, function) : fast_search(d, text, at, token, function);
        if (length == 0) { // no keyword: copied, and a letter starts a name
            out.push_back(c);
            in_name = is_upper(c);
            continue;
        }
        i = at + length;
        if (function) {
            out.push_back(TOKEN_FUNCTION);
            out.push_back(token);
        } else if (token == TOKEN_ELSE) {
            out.push_back(':');
            out.push_back(token);
        } else {
            out.push_back(token);
            if (token == TOKEN_DATA) in_data = true;
            if (token == TOKEN_REM) copy_rest();
        }
    }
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
