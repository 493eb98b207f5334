// The packing of a line. A blank of code (outside strings, comments and DATA
// items) goes unless the crunch would read the text around it otherwise
// without it, which happens in two ways only, as the ROM's crunch goes from
// left to right and no keyword holds a blank:
//
// - a keyword search that began within the 6 characters before the blank,
//   and had read up to it on the way to a keyword, would find one that runs
//   on past the place, earlier in the ROM's order than what it found (LOC
//   ATE is LOC, LOCATE a statement of its own; AS C, TAB (, DE L);
// - the blank ends a name (an upper-case letter that begins no keyword, and
//   the letters and digits after it), and the first upper-case letter after
//   it, past digits only, begins a keyword (IF A THEN, FOR I=A TO B) that
//   the name would swallow.
//
// Otherwise the crunch goes on from the same place in the same state, the
// blank aside. Each place is weighed in the text as packed so far (its
// blanks before dropped or kept, those after still there), so that one pass
// leaves no blank that could still go. The search is a walk over a trie of
// the keywords whose every node knows the first keyword, in the ROM's order,
// on its path: the walks that reach a blank alive are kept and carried over
// it. A line with a byte over 127 in its code, where the ROM's comparison by
// subtraction finds keywords no plain walk would, is packed another way: each
// place tried, the two lines crunched (but a place next to a character that
// no keyword holds past its first and no name goes on with, which needs no
// try; and past a bound on the work, a run keeps a blank).
#include "pack/pack.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vpx {

namespace {

// A keyword's number in the ROM's order: a statement's token - $80, or
// FIRST_FUNCTION plus a function's token - $80.
constexpr unsigned FIRST_FUNCTION = 0x79;
constexpr std::uint8_t NO_KEYWORD = 0xFF;

// What a keyword asks of the packing.
enum : std::uint8_t {
    ENDS_JOINING = 1,   // IF, REM, DATA: no statement may be joined after
    COPIES_REST = 2,    // REM: the rest of the line is a comment
    COPIES_ITEMS = 4,   // DATA: its items, up to a colon outside quotes
    JUMPS = 8,          // a line number may follow
    GO = 16,            // GO, then TO or SUB, then a list of numbers
    RANGE = 32,         // LIST, LLIST, DEL: NUMBER-NUMBER, either end left out
    TWO_NUMBERS = 64,   // RENUM: the new number, then the first line renumbered
    THEN_OR_ELSE = 128, // a GOTO after it can be left out
};

constexpr std::size_t CLASSES = 32; // of a character in a keyword past its first
constexpr unsigned CLASS_BITS = 5;
constexpr std::uint16_t ROOT = 1;

struct Keywords {
    std::array<std::uint8_t, 256> klass {};
    std::vector<std::array<std::uint16_t, CLASSES>> next; // node 0 is no node
    // The walk's table: at a node's row (its number times CLASSES) plus a
    // character's class, the row of the node after it (0: none).
    std::vector<std::uint16_t> step;
    std::vector<std::uint8_t> best; // by node: the first keyword on the path
    std::vector<std::uint8_t> more; // whether a keyword goes on past it
    std::array<std::uint8_t, 256> length {};              // by number
    std::array<std::uint8_t, 256> saving {};              // characters less the crunch's bytes
    std::array<std::uint8_t, 256> flags {};
    std::uint8_t go = NO_KEYWORD, to = NO_KEYWORD, sub = NO_KEYWORD;

    explicit Keywords(CocoBasic basic) {
        for (int c = 'A'; c <= 'Z'; ++c) klass[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 1);
        klass['$'] = 27;
        klass['('] = 28;
        next.resize(2);
        best.assign(2, NO_KEYWORD);
        more.assign(2, 0);
        // The tokens of each BASIC's tables: Color BASIC's statements end
        // before $B5 and its functions before $94, Extended BASIC's before
        // $CE and $A2, Disk BASIC's before $E2 and $A8; Super Extended
        // BASIC's run to $F8 and, past the gap at $A8, $AD.
        static constexpr unsigned STATEMENTS_END[] = {0xB5, 0xCE, 0xE2, 0xF9};
        static constexpr unsigned FUNCTIONS_END[] = {0x94, 0xA2, 0xA8, 0xAE};
        const auto level = static_cast<std::size_t>(basic);
        for (unsigned token = 0x80; token < STATEMENTS_END[level]; ++token)
            add(statement_keyword(static_cast<unsigned char>(token)), token - 0x80, false);
        for (unsigned token = 0x80; token < FUNCTIONS_END[level]; ++token)
            if (token != 0xA8) add(function_keyword(static_cast<unsigned char>(token)), FIRST_FUNCTION + token - 0x80, true);
        // The first keyword on each path: nodes are made after their parents.
        std::vector<std::uint16_t> parent(next.size(), 0);
        for (std::size_t node = 0; node < next.size(); ++node)
            for (std::uint16_t child : next[node])
                if (child != 0) parent[child] = static_cast<std::uint16_t>(node);
        for (std::size_t node = 2; node < next.size(); ++node)
            best[node] = std::min(best[node], best[parent[node]]);
        step.resize(next.size() * CLASSES);
        for (std::size_t node = 0; node < next.size(); ++node)
            for (std::size_t c = 0; c < CLASSES; ++c)
                step[node * CLASSES + c] = static_cast<std::uint16_t>(next[node][c] * CLASSES);
    }

    void add(std::string_view word, unsigned number, bool function) {
        const auto id = static_cast<std::uint8_t>(number);
        length[id] = static_cast<std::uint8_t>(word.size());
        const std::size_t bytes = function || word == "ELSE" ? 2 : 1;
        saving[id] = static_cast<std::uint8_t>(word.size() >= bytes ? word.size() - bytes : 0);
        static constexpr struct {
            std::string_view word;
            std::uint8_t flags;
        } SPECIAL[] = {{"IF", ENDS_JOINING},
                       {"REM", ENDS_JOINING | COPIES_REST},
                       {"DATA", ENDS_JOINING | COPIES_ITEMS},
                       {"GO", GO},
                       {"THEN", JUMPS | THEN_OR_ELSE},
                       {"ELSE", JUMPS | THEN_OR_ELSE},
                       {"RUN", JUMPS},
                       {"RESTORE", JUMPS},
                       {"EDIT", JUMPS},
                       {"LIST", JUMPS | RANGE},
                       {"LLIST", JUMPS | RANGE},
                       {"DEL", JUMPS | RANGE},
                       {"RENUM", JUMPS | TWO_NUMBERS}};
        if (!function) {
            for (const auto& s : SPECIAL)
                if (s.word == word) flags[id] = s.flags;
            if (word == "GO") go = id;
            if (word == "TO") to = id;
            if (word == "SUB") sub = id;
        }
        // Only keywords that begin with a letter are searched for; the
        // others are a character each, which the crunch takes as it finds it.
        if (word.empty() || word[0] < 'A' || word[0] > 'Z') return;
        std::uint16_t node = ROOT;
        for (char ch : word) {
            const std::uint8_t k = klass[static_cast<unsigned char>(ch)];
            if (next[node][k] == 0) {
                next[node][k] = static_cast<std::uint16_t>(next.size());
                more[node] = 1;
                next.emplace_back();
                best.push_back(NO_KEYWORD);
                more.push_back(0);
            }
            node = next[node][k];
        }
        best[node] = std::min(best[node], id);
    }
};

// The keywords of each BASIC, made the first time they are asked for.
[[gnu::noinline]] const Keywords* made_keywords() {
    static const Keywords each[] = {Keywords(CocoBasic::COLOR), Keywords(CocoBasic::EXTENDED), Keywords(CocoBasic::DISK),
                                    Keywords(CocoBasic::SUPER)};
    return each;
}

inline const Keywords& keywords(CocoBasic basic) {
    static const Keywords* const each = made_keywords();
    return each[static_cast<std::size_t>(basic)];
}

// What the fast scan does at a character of code.
enum Class : std::uint8_t { SKIP, UPPER, BLANK, QUOTE, APOSTROPHE, HIGH, END };

struct Classes {
    std::array<Class, 256> of {};
    std::array<bool, 256> name {}; // whether it goes on a name
    Classes() {
        for (int c = 0; c < 256; ++c) {
            Class& k = of[static_cast<std::size_t>(c)];
            if (c >= 'A' && c <= 'Z') k = UPPER;
            else if (c == ' ') k = BLANK;
            else if (c == '"') k = QUOTE;
            else if (c == '\'') k = APOSTROPHE;
            else if (c >= 0x80) k = HIGH;
            else if (c == 0) k = END; // the pad after a line, or a byte of it
            else k = SKIP; // digits, operators, ?, : and the rest: each a byte of the crunch
            name[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }
    }
};
const Classes CLASS;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// The line numbers after a keyword, read as the ROM reads them (blanks
// anywhere among the digits passed over). `search` gives the keyword at a
// place (its number, NO_KEYWORD when none, and its length).
template <typename Search>
struct Targets {
    const unsigned char* t;
    std::size_t n;
    std::vector<unsigned>* out;
    const Search& search;

    std::size_t blanks(std::size_t k) const {
        while (k < n && t[k] == ' ') ++k;
        return k;
    }
    // A number at k, appended; returns where reading stopped.
    std::size_t number(std::size_t k) const {
        k = blanks(k);
        if (k >= n || !is_digit(t[k])) return k;
        unsigned v = 0;
        for (; k < n && (is_digit(t[k]) || t[k] == ' '); ++k)
            if (t[k] != ' ') v = v > 99999 ? v : v * 10 + static_cast<unsigned>(t[k] - '0');
        out->push_back(v);
        return k;
    }
    void after(std::uint8_t flags, std::size_t k, const Keywords& keys) const {
        if (flags & GO) {
            k = blanks(k);
            std::size_t size = 0;
            const std::uint8_t id = k < n ? search(k, size) : NO_KEYWORD;
            if (id != keys.to && id != keys.sub) return;
            for (k += size;;) {
                k = blanks(number(k));
                if (k >= n || t[k] != ',') return;
                ++k;
            }
        }
        k = number(k);
        if (flags & RANGE) {
            k = blanks(k);
            if (k < n && t[k] == '-') number(k + 1);
        } else if (flags & TWO_NUMBERS) {
            k = blanks(k);
            if (k < n && t[k] == ',') number(k + 1);
        }
    }
};

// Where a GOTO after THEN or ELSE at `e` ends, at the line number: 0 when no
// GOTO and number follow.
template <typename Search>
std::size_t goto_after(const unsigned char* t, std::size_t n, std::size_t e, const Keywords& keys, const Search& search) {
    std::size_t k = e, size = 0;
    while (k < n && t[k] == ' ') ++k;
    if (k >= n || search(k, size) != keys.go) return 0;
    for (k += size; k < n && t[k] == ' ';) ++k;
    if (k >= n || search(k, size) != keys.to) return 0;
    for (k += size; k < n && t[k] == ' ';) ++k;
    return k < n && is_digit(t[k]) ? k : 0;
}

// A walk of the trie carried past a blank: its node's row there, and the
// first keyword it had found.
struct Walk {
    std::uint16_t row;
    std::uint8_t best;
};
constexpr int MOST_WALKS = 8; // no more than 6 can reach a blank alive

// The walk of the trie from a node's row over t[j...], which ends in a byte
// no keyword has (the pad after the line's text): the row where it stops, j
// moved there.
inline unsigned walk(const Keywords& k, const unsigned char* t, unsigned row, std::size_t& j) {
    while (const unsigned to = k.step[row + k.klass[t[j]]]) {
        row = to;
        ++j;
    }
    return row;
}

// The walk from t[i], an upper-case letter (row 0 when no keyword begins
// with it).
inline unsigned walk_at(const Keywords& k, const unsigned char* t, std::size_t i, std::size_t& j) {
    j = i + 1;
    return walk(k, t, k.step[ROOT * CLASSES + k.klass[t[i]]], j);
}

// The line's text with PAD bytes 0 after it, and the packed line with PAD
// bytes of room after it: on the stack, or for a line longer than the
// CoCo's, in buffers kept for the next.
constexpr std::size_t PAD = 16;
constexpr std::size_t ON_STACK = 512;

// The pack of a line with a byte over 127 in its code: each run of blanks
// tried, the line as it would be without it crunched against the line with
// it, the run's bytes aside.
[[gnu::noinline]] std::size_t pack_exact(std::string_view text, char* out, const PackSwitches& switches,
                                         PackFacts& facts, std::vector<unsigned>* targets) {
    const Keywords& k = keywords(switches.basic);
    const auto* const t = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const auto search = [&](std::size_t at, std::size_t& size) -> std::uint8_t {
        unsigned char token = 0;
        bool function = false;
        size = keyword_at(text, at, switches.basic, true, token, function);
        if (size == 0) return NO_KEYWORD;
        return static_cast<std::uint8_t>((function ? FIRST_FUNCTION : 0) + token - 0x80u);
    };
    const Targets<decltype(search)> reader{t, n, targets, search};
    std::vector<unsigned char> line(n + 1), with(2 * n + 1), without(2 * n + 1);
    const auto crunched = [&](std::string_view a, std::string_view b, std::vector<unsigned char>& to) {
        if (!a.empty()) std::memcpy(line.data(), a.data(), a.size());
        if (!b.empty()) std::memcpy(line.data() + a.size(), b.data(), b.size());
        const std::string_view whole(reinterpret_cast<const char*>(line.data()), a.size() + b.size());
        return static_cast<std::size_t>(crunch_into(whole, to.data(), switches.basic) - to.data());
    };
    std::size_t w = 0, i = 0;
    const auto copy_to = [&](std::size_t to) {
        std::memcpy(out + w, t + i, to - i);
        w += to - i;
        i = to;
    };
    const auto copy_string = [&] {
        const void* close = std::memchr(t + i + 1, '"', n - i - 1);
        if (close == nullptr) facts.takes_more = false;
        copy_to(close == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(close) - t) + 1);
    };
    constexpr std::string_view OPERATORS = "+-*/^>=<";
    // Bytes to crunch in trying blanks: enough for every blank of a line of
    // up to 295 characters.
    std::size_t tries_left = std::size_t{1} << 17;
    while (i < n) {
        const unsigned char c = t[i];
        if (c == '"') {
            copy_string();
        } else if (c == '\'') {
            facts.takes_more = false;
            copy_to(n);
        } else if (c == ' ') {
            std::size_t j = i + 1;
            while (j < n && t[j] == ' ') ++j;
            // After a character below 128 that no keyword holds past its
            // first and no name goes on with, no comparison of the ROM's
            // reads past the place, and no name goes on: the run goes
            // untried. After a letter or a digit, the same holds of such a
            // character after the run, but for $ and ( that end keywords. (A
            // byte below 128 matches a keyword's byte, or one with bit 7 set,
            // only if it is the same character; after a byte over 128 that
            // equals a keyword's last, the ROM compares on with the next
            // keyword, whose byte may be any.)
            const auto ends = [](unsigned char b) { return b < 0x80 && !is_upper(b) && !is_digit(b); };
            const auto before = static_cast<unsigned char>(w == 0 ? ' ' : out[w - 1]);
            if (ends(before) || (before < 0x80 && (j >= n || (ends(t[j]) && t[j] != '$' && t[j] != '(')))) {
                i = j;
                continue;
            }
            // Each try crunches the line three times: past a bound on that
            // work (far above any line of the CoCo's), a run keeps a blank.
            if (3 * n > tries_left) {
                out[w++] = ' ';
                i = j;
                continue;
            }
            tries_left -= 3 * n;
            const std::string_view packed(out, w);
            const std::size_t size = crunched(packed, text.substr(i), with);
            const std::size_t at = crunched(packed, {}, without);
            const std::size_t gone = j - i;
            const bool same = crunched(packed, text.substr(j), without) + gone == size &&
                              std::equal(without.begin(), without.begin() + static_cast<std::ptrdiff_t>(at), with.begin()) &&
                              std::equal(without.begin() + static_cast<std::ptrdiff_t>(at),
                                         without.begin() + static_cast<std::ptrdiff_t>(size - gone),
                                         with.begin() + static_cast<std::ptrdiff_t>(at + gone));
            if (!same) out[w++] = ' ';
            i = j;
        } else if (is_upper(c) || c >= 0x80 || OPERATORS.find(static_cast<char>(c)) != std::string_view::npos) {
            std::size_t size = 0;
            const std::uint8_t id = search(i, size);
            if (id == NO_KEYWORD) {
                copy_to(i + 1);
                if (is_upper(c)) {
                    std::size_t e = i;
                    while (e < n && CLASS.name[t[e]]) ++e;
                    copy_to(e);
                }
                continue;
            }
            const std::size_t e = i + size;
            copy_to(e);
            const std::uint8_t f = k.flags[id];
            if (f & ENDS_JOINING) facts.takes_more = false;
            if (f & COPIES_REST) {
                copy_to(n);
            } else if (f & COPIES_ITEMS) {
                while (i < n) {
                    if (t[i] == '"') {
                        copy_string();
                        continue;
                    }
                    copy_to(i + 1);
                    if (t[i - 1] == ':') break;
                }
            } else {
                if ((f & THEN_OR_ELSE) && switches.shorten_jumps)
                    if (const std::size_t to = goto_after(t, n, e, k, search); to != 0) i = to;
                if (targets != nullptr && (f & (JUMPS | GO))) reader.after(f, i, k);
            }
        } else {
            copy_to(i + 1);
        }
    }
    facts.crunched_before = crunched(text, {}, with);
    facts.crunched_after = crunched({out, w}, {}, with);
    return w;
}


// The first quote or byte 0 at t[i...], found 8 bytes at a time (t ends in
// 8 bytes 0 at least).
inline std::size_t quote_or_zero(const unsigned char* t, std::size_t i) {
    if constexpr (std::endian::native != std::endian::little) {
        while (t[i] != '"' && t[i] != 0) ++i;
        return i;
    }
    constexpr std::uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u, QUOTES = ONES * '"';
    for (;; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, t + i, 8);
        const std::uint64_t q = x ^ QUOTES;
        // A byte of x that is 0 or a quote sets the high bit of its place:
        // exact for the first such byte, which is all that is wanted.
        const std::uint64_t found = ((x - ONES) & ~x) | ((q - ONES) & ~q);
        if ((found & HIGHS) != 0) return i + static_cast<std::size_t>(std::countr_zero(found & HIGHS)) / 8;
    }
}

// t[from, to) put at o, which has room for 16 bytes more than it takes, as
// t has after its end: the end of what was put.
inline unsigned char* put(unsigned char* o, const unsigned char* from, const unsigned char* to) {
    const auto size = static_cast<std::size_t>(to - from);
    std::memcpy(o, from, 16);
    if (size > 16) std::memcpy(o + 16, from + 16, size - 16);
    return o + size;
}

// Copies `size` bytes, without reading or writing past them.
inline void copy_small(unsigned char* to, const unsigned char* from, std::size_t size) {
    if (size >= 16 && size <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8 && size < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0 && size < 4) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    } else if (size > 32) {
        std::memcpy(to, from, size);
    }
}

// What weighing a run of blanks found: whether one blank stays, whether the
// name before it goes on past it, and how many walks go on past it.
struct Weighed {
    bool keep;
    bool still_name;
    int live;
};

// A run of blanks that ends at `after`, reached alive by `live` walks and
// ending a name when `name`: the walks carried over it are left in `walks`.
[[gnu::noinline]] Weighed weigh(const Keywords& k, const unsigned char* t, std::size_t after, Walk* walks, int live,
                                bool name) {
    Walk carried[MOST_WALKS];
    int carry = 0;
    for (int v = 0; v < live; ++v) {
        std::size_t end = after;
        const unsigned row = walk(k, t, walks[v].row, end);
        if (k.best[row >> CLASS_BITS] < walks[v].best) return {true, false, 0};
        if (t[end] == ' ' && k.more[row >> CLASS_BITS]) carried[carry++] = {static_cast<std::uint16_t>(row), walks[v].best};
    }
    bool still_name = false;
    if (name && CLASS.name[t[after]]) {
        std::size_t u = after;
        while (is_digit(t[u])) ++u;
        std::size_t j;
        if (is_upper(t[u]) && k.best[walk_at(k, t, u, j) >> CLASS_BITS] != NO_KEYWORD) return {true, false, 0};
        still_name = true;
    }
    std::copy(carried, carried + carry, walks);
    return {false, still_name, carry};
}

// The end of DATA's items from t[i]: past the colon that ends them, or the
// line's end.
[[gnu::noinline]] std::size_t items_end(const unsigned char* t, std::size_t n, std::size_t i) {
    bool quoted = false;
    while (i < n) {
        const unsigned char c = t[i++];
        if (c == '"') quoted = !quoted;
        else if (c == ':' && !quoted) break;
    }
    return i;
}

// The keyword at t[at] by the walk: its number, NO_KEYWORD when none, and
// its length.
struct WalkSearch {
    const Keywords& k;
    const unsigned char* t;
    std::uint8_t operator()(std::size_t at, std::size_t& size) const {
        if (!is_upper(t[at])) return NO_KEYWORD;
        std::size_t j;
        const std::uint8_t id = k.best[walk_at(k, t, at, j) >> CLASS_BITS];
        size = k.length[id];
        return id;
    }
};

[[gnu::noinline]] void read_targets(const Keywords& k, const unsigned char* t, std::size_t n, std::size_t at,
                                    std::uint8_t flags, std::vector<unsigned>* targets) {
    const WalkSearch search{k, t};
    Targets<WalkSearch>{t, n, targets, search}.after(flags, at, k);
}

[[gnu::noinline]] std::size_t plain_goto_after(const Keywords& k, const unsigned char* t, std::size_t n, std::size_t e) {
    return goto_after(t, n, e, k, WalkSearch{k, t});
}

} // namespace

// The fast pack of a line whose code has no byte over 127 (left, at such a
// byte, to pack_exact).
std::size_t pack_statements(std::string_view text, char* out, const PackSwitches& switches, PackFacts& facts,
                            std::vector<unsigned>* targets) {
    const Keywords& k = keywords(switches.basic);
    const std::size_t n = text.size();
    unsigned char stack[ON_STACK], packed[ON_STACK];
    unsigned char* t = stack;
    unsigned char* o = packed;
    if (n + PAD > ON_STACK) {
        thread_local std::vector<unsigned char> longer;
        if (longer.size() < 2 * (n + PAD)) longer.resize(2 * (n + PAD));
        t = longer.data();
        o = t + n + PAD;
    }
    unsigned char* const o_start = o;
    copy_small(t, reinterpret_cast<const unsigned char*>(text.data()), n);
    std::memset(t + n, 0, PAD);
    facts.takes_more = true;
    const std::size_t had = targets == nullptr ? 0 : targets->size();
    Walk walks[MOST_WALKS];
    int live = 0;              // walks that reached the blank ahead alive
    std::size_t saved = 0;     // by the crunch's tokens
    std::size_t more = 0;      // bytes the crunch adds (the colon before ')
    std::size_t shortened = 0; // the crunch's bytes of the GOTOs left out
    std::size_t seg = 0;       // where the text not yet put begins
    std::size_t i = 0;
    bool name = false; // whether the blank ahead ends a name
    // The scan goes from one kind of character to the next: a run of the
    // characters that are a byte each of the crunch, a keyword or a name, a
    // run of blanks, and the rest.
next:
    if (CLASS.of[t[i]] == UPPER) goto upper;
    if (CLASS.of[t[i]] == SKIP) goto skip;
    switch (CLASS.of[t[i]]) {
    case SKIP: goto skip;
    case UPPER: goto upper;
    case BLANK: name = false; goto blank;
    case QUOTE:
        // To the closing quote, or the line's end: a statement joined after
        // an open string would be more of it.
        i = quote_or_zero(t, i + 1);
        while (i < n && t[i] != '"') i = quote_or_zero(t, i + 1); // past a byte 0 of the string
        if (i >= n) {
            i = n;
            facts.takes_more = false;
        }
        i += i < n;
        live = 0;
        goto next;
    case APOSTROPHE:
        facts.takes_more = false;
        more = 1;
        goto done;
    case END:
        if (i >= n) goto done;
        ++i;
        goto next;
    case HIGH: break;
    }
    if (targets != nullptr) targets->resize(had);
    facts = PackFacts{};
    return pack_exact(text, out, switches, facts, targets);
skip:
    do ++i;
    while (CLASS.of[t[i]] == SKIP);
    if (t[i] != ' ') goto next;
    name = false;
    goto blank;
upper: {
    std::size_t j;
    const unsigned row = walk_at(k, t, i, j);
    const std::uint8_t id = k.best[row >> CLASS_BITS];
    if (t[j] == ' ' && k.more[row >> CLASS_BITS] && live < MOST_WALKS)
        walks[live++] = {static_cast<std::uint16_t>(row), id};
    if (id == NO_KEYWORD) {
        // A name: the letters walked, and its letters and digits after them.
        for (i = j; CLASS.name[t[i]]; ++i) {
        }
        if (t[i] != ' ') goto next;
        name = true;
        goto blank;
    }
    saved += k.saving[id];
    const std::size_t e = i + k.length[id];
    i = e;
    if (const std::uint8_t f = k.flags[id]; f != 0) {
        if (f & ENDS_JOINING) facts.takes_more = false;
        if (f & COPIES_REST) goto done;
        if (f & COPIES_ITEMS) {
            i = items_end(t, n, i);
            live = 0;
            goto next;
        }
        if ((f & THEN_OR_ELSE) && switches.shorten_jumps) {
            if (const std::size_t to = plain_goto_after(k, t, n, e); to != 0) {
                // GO and TO are a byte each, and the blanks around them go.
                shortened += k.saving[k.go] + k.saving[k.to];
                saved += k.saving[k.go] + k.saving[k.to];
                o = put(o, t + seg, t + e);
                seg = i = to;
                live = 0;
            }
        }
        if (targets != nullptr && (f & (JUMPS | GO))) read_targets(k, t, n, i, f, targets);
    }
    if (t[i] != ' ') goto next;
    name = false;
}
blank:
    // A run of blanks at i, after a name when `name`; again while the name
    // goes on to another run.
    for (;;) {
        std::size_t j = i + 1;
        while (t[j] == ' ') ++j;
        bool still_name = false;
        if (live != 0 || (name && CLASS.name[t[j]])) {
            const Weighed wd = weigh(k, t, j, walks, live, name);
            if (wd.keep) {
                // One blank stays.
                if (j > i + 1) {
                    o = put(o, t + seg, t + i + 1);
                    seg = j;
                }
                live = 0;
                i = j;
                goto next;
            }
            live = wd.live;
            still_name = wd.still_name;
        }
        o = put(o, t + seg, t + i);
        seg = i = j;
        if (!still_name) goto next;
        while (CLASS.name[t[i]]) ++i;
        if (t[i] != ' ') goto next;
    }
done:
    o = put(o, t + seg, t + n);
    const auto w = static_cast<std::size_t>(o - o_start);
    copy_small(reinterpret_cast<unsigned char*>(out), o_start, w);
    facts.crunched_before = n + more - saved;
    facts.crunched_after = w + more - saved + shortened;
    return w;
}

} // namespace vpx
