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
// place tried, and the two lines crunched.
#include "pack/pack.hpp"

#include <algorithm>
#include <array>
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
constexpr std::uint16_t ROOT = 1;

struct Keywords {
    std::array<std::uint8_t, 256> klass {};
    std::vector<std::array<std::uint16_t, CLASSES>> next; // node 0 is no node
    std::vector<std::uint8_t> best;                       // the first keyword on the path
    std::vector<std::uint8_t> more;                       // whether a keyword goes on past it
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

const Keywords& keywords(CocoBasic basic) {
    switch (basic) {
    case CocoBasic::COLOR: {
        static const Keywords color(CocoBasic::COLOR);
        return color;
    }
    case CocoBasic::EXTENDED: {
        static const Keywords extended(CocoBasic::EXTENDED);
        return extended;
    }
    case CocoBasic::DISK: {
        static const Keywords disk(CocoBasic::DISK);
        return disk;
    }
    case CocoBasic::SUPER: break;
    }
    static const Keywords super(CocoBasic::SUPER);
    return super;
}

// What the fast scan does at a character of code.
enum Class : std::uint8_t { SKIP, UPPER, BLANK, QUOTE, APOSTROPHE, HIGH };
// And whether it goes on a name, and is a digit.
enum : std::uint8_t { NAME = 1, DIGIT = 2 };

struct Classes {
    std::array<Class, 256> of {};
    std::array<std::uint8_t, 256> name {};
    Classes() {
        for (int c = 0; c < 256; ++c) {
            Class& k = of[static_cast<std::size_t>(c)];
            if (c >= 'A' && c <= 'Z') k = UPPER;
            else if (c == ' ') k = BLANK;
            else if (c == '"') k = QUOTE;
            else if (c == '\'') k = APOSTROPHE;
            else if (c >= 0x80) k = HIGH;
            else k = SKIP; // digits, operators, ?, : and the rest: each a byte of the crunch
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name[static_cast<std::size_t>(c)] = NAME;
            if (c >= '0' && c <= '9') name[static_cast<std::size_t>(c)] |= DIGIT;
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

// A walk of the trie carried past a blank: its node there, and the first
// keyword it had found.
struct Walk {
    std::uint16_t node;
    std::uint8_t best;
};
constexpr int MOST_WALKS = 8; // no more than 6 can reach a blank alive

// The walk of the trie from `node` over t[j...]: the node where it stops,
// j moved there.
inline std::uint16_t walk(const Keywords& k, const unsigned char* t, std::size_t n, std::uint16_t node, std::size_t& j) {
    for (; j < n; ++j) {
        const std::uint16_t to = k.next[node][k.klass[t[j]]];
        if (to == 0) break;
        node = to;
    }
    return node;
}

// The keyword at t[i], an upper-case letter, by the walk.
inline std::uint16_t walk_at(const Keywords& k, const unsigned char* t, std::size_t n, std::size_t i, std::size_t& j) {
    const std::uint16_t first = k.next[ROOT][k.klass[t[i]]];
    j = i + 1;
    return first == 0 ? 0 : walk(k, t, n, first, j);
}

// Copies t[from, to) to out[w...]: a few bytes at once where the text goes
// on far enough.
inline void copy(char* out, std::size_t& w, const unsigned char* t, std::size_t n, std::size_t from, std::size_t to) {
    const std::size_t size = to - from;
    if (size <= 16 && from + 16 <= n) {
        unsigned char chunk[16];
        std::memcpy(chunk, t + from, 16);
        std::memcpy(out + w, chunk, 16);
    } else {
        std::memmove(out + w, t + from, size);
    }
    w += size;
}

// The fast pack of a line whose code has no byte over 127; false, with
// nothing decided, at such a byte.
bool pack_plain(std::string_view text, char* out, const PackSwitches& switches, PackFacts& facts,
                std::vector<unsigned>* targets, std::size_t& written) {
    const Keywords& k = keywords(switches.basic);
    const auto* const t = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const auto search = [&](std::size_t at, std::size_t& size) -> std::uint8_t {
        if (!is_upper(t[at])) return NO_KEYWORD;
        std::size_t j;
        const std::uint8_t id = k.best[walk_at(k, t, n, at, j)];
        size = k.length[id];
        return id;
    };
    const Targets<decltype(search)> reader{t, n, targets, search};
    Walk walks[MOST_WALKS];
    int live = 0;          // walks that reached the blank ahead alive
    std::size_t saved = 0; // by the crunch's tokens
    std::size_t more = 0;  // bytes the crunch adds (the colon before ')
    std::size_t dropped = 0; // of the crunch, by packing
    std::size_t w = 0, from = 0;
    std::size_t i = 0;
    bool name = false; // whether a name is being read
    while (i < n) {
        switch (CLASS.of[t[i]]) {
        case SKIP: ++i; continue;
        case HIGH: return false;
        case QUOTE: {
            const void* close = std::memchr(t + i + 1, '"', n - i - 1);
            i = close == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(close) - t) + 1;
            live = 0;
            continue;
        }
        case APOSTROPHE:
            facts.takes_more = false;
            more = 1;
            i = n;
            continue;
        case UPPER: {
            std::size_t j;
            const std::uint16_t node = walk_at(k, t, n, i, j);
            const std::uint8_t id = k.best[node];
            if (j < n && t[j] == ' ' && k.more[node] && live < MOST_WALKS) walks[live++] = {node, id};
            if (id == NO_KEYWORD) {
                // A name: its letters and digits.
                for (++i; i < n && CLASS.name[t[i]]; ++i) {
                }
                if (i < n && t[i] == ' ') {
                    name = true;
                    break; // to the blank
                }
                continue;
            }
            saved += k.saving[id];
            const std::size_t e = i + k.length[id];
            i = e;
            const std::uint8_t f = k.flags[id];
            if (f == 0) continue;
            if (f & ENDS_JOINING) facts.takes_more = false;
            if (f & COPIES_REST) {
                i = n;
                continue;
            }
            if (f & COPIES_ITEMS) {
                while (i < n) {
                    const unsigned char c = t[i++];
                    if (c == ':') break;
                    if (c == '"') {
                        const void* close = std::memchr(t + i, '"', n - i);
                        i = close == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(close) - t) + 1;
                    }
                }
                live = 0;
                continue;
            }
            if ((f & THEN_OR_ELSE) && switches.shorten_jumps) {
                if (const std::size_t to = goto_after(t, n, e, k, search); to != 0) {
                    // GO and TO are a byte each, and the blanks around them go.
                    saved += k.saving[k.go] + k.saving[k.to];
                    dropped += to - e - k.length[k.go] - k.length[k.to] + 2;
                    copy(out, w, t, n, from, e);
                    from = i = to;
                    live = 0;
                }
            }
            if (targets != nullptr && (f & (JUMPS | GO))) reader.after(f, i, k);
            continue;
        }
        case BLANK: name = false; break;
        }
        // A run of blanks at i, after a name when `name`; again while the
        // name goes on to another run.
        for (;;) {
            std::size_t j = i + 1;
            while (j < n && t[j] == ' ') ++j;
            bool keep = false;
            Walk carried[MOST_WALKS];
            int carry = 0;
            for (int v = 0; v < live && !keep; ++v) {
                std::size_t end = j;
                const std::uint16_t node = walk(k, t, n, walks[v].node, end);
                if (k.best[node] < walks[v].best) keep = true;
                else if (end < n && t[end] == ' ' && k.more[node]) carried[carry++] = {node, walks[v].best};
            }
            bool still_name = false;
            if (!keep && name && j < n && CLASS.name[t[j]]) {
                std::size_t u = j;
                while (u < n && is_digit(t[u])) ++u;
                std::size_t size;
                if (u < n && is_upper(t[u]) && search(u, size) != NO_KEYWORD) keep = true;
                else still_name = true;
            }
            if (keep) {
                copy(out, w, t, n, from, i + 1);
                dropped += j - i - 1;
                live = 0;
                from = i = j;
                break;
            }
            copy(out, w, t, n, from, i);
            dropped += j - i;
            from = i = j;
            std::copy(carried, carried + carry, walks);
            live = carry;
            if (!still_name) break;
            while (i < n && CLASS.name[t[i]]) ++i;
            if (i >= n || t[i] != ' ') break;
        }
    }
    copy(out, w, t, n, from, n);
    facts.crunched_before = n + more - saved;
    facts.crunched_after = facts.crunched_before - dropped;
    written = w;
    return true;
}

// The pack of a line with a byte over 127 in its code: each run of blanks
// tried, the line as it would be without it crunched against the line with
// it, the run's bytes aside.
std::size_t pack_exact(std::string_view text, char* out, const PackSwitches& switches, PackFacts& facts,
                       std::vector<unsigned>* targets) {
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
    std::vector<unsigned char> line(n + 1), with(n + 2), without(n + 2);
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
        copy_to(close == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(close) - t) + 1);
    };
    constexpr std::string_view OPERATORS = "+-*/^>=<";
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
            const std::string_view before(out, w);
            const std::size_t size = crunched(before, text.substr(i), with);
            const std::size_t at = crunched(before, {}, without);
            const std::size_t gone = j - i;
            const bool same = crunched(before, text.substr(j), without) + gone == size &&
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

} // namespace

std::size_t pack_statements(std::string_view text, char* out, const PackSwitches& switches, PackFacts& facts,
                            std::vector<unsigned>* targets) {
    facts = PackFacts{};
    const std::size_t had = targets == nullptr ? 0 : targets->size();
    std::size_t written = 0;
    if (pack_plain(text, out, switches, facts, targets, written)) return written;
    if (targets != nullptr) targets->resize(had);
    facts = PackFacts{};
    return pack_exact(text, out, switches, facts, targets);
}

} // namespace vpx
