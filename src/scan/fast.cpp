// The scanners of the fast path: straight code that leaves what its routine
// leaves (the character state, the word, the counters), without a frame.
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"

namespace vpx {

namespace {
// What GET_IN_LINE_CHAR does below code 32: a TAB becomes a blank, any other
// code is reported.
[[gnu::cold, gnu::noinline]] void below_blank() {
    if (scan.IN_LINE_CH == ASC_TAB) {
        scan.IN_LINE_CH_S.buf[0] = ' ';
        scan.IN_LINE_CH = ASC_BLANK;
        return;
    }
    report(Message::CONTROL_CHARACTER_LINE, {line.IN_LINE_S});
    report(Message::CONTROL_CHARACTER_CODE, {scan.IN_LINE_CH, scan.IN_LINE_CHAR_COUNTER});
}

// GET_IN_LINE_CHAR's work.
inline void read_char() {
    const int counter = scan.IN_LINE_CHAR_COUNTER + 1;
    scan.IN_LINE_CHAR_COUNTER = counter;
    if (counter > run.I_LINE_LENGTH) {
        scan.IN_LINE_CH = -1;
        scan.IN_LINE_CH_S.len = 1;
        scan.IN_LINE_CH_S.buf[0] = '~';
        return;
    }
    if (counter != 1) scan.LAST_CH = scan.IN_LINE_CH;
    const char c = line.IN_LINE_S.at(counter);
    const int code = code_of(c);
    scan.IN_LINE_CH = code;
    scan.IN_LINE_CH_S.len = 1;
    scan.IN_LINE_CH_S.buf[0] = c; // last: a character store may change any variable
    if (code < ASC_BLANK) [[unlikely]] below_blank();
}
} // namespace

void next_char() { read_char(); }

namespace {
// The characters GET_VLSTRING takes into a word, "$" apart (it ends the word).
struct WordChars {
    bool taken[256] = {};
    constexpr WordChars() {
        for (int c = 0; c < 256; ++c)
            taken[c] = is_upper(c) || is_lower(c) || is_digit(c) || c == ASC_UNDERSCORE || c == ASC_TILDE;
    }
};
constexpr WordChars WORD_CHARS;

// The characters CHECK_IF_NUMBER accepts.
struct NumberChars {
    bool accepted[256] = {};
    constexpr NumberChars() {
        for (int c = 0; c < 256; ++c)
            accepted[c] = is_digit(c) || c == ASC_PERIOD || c == ASC_PLUS || c == ASC_MINUS || c == 'E' || c == 'e';
    }
};
constexpr NumberChars NUMBER_CHARS;
inline bool is_number_char(char c) { return NUMBER_CHARS.accepted[static_cast<unsigned char>(c)]; }
// Eight bytes at once, one per byte lane: a lane's high bit is set where a
// byte passes the test. Lane sums stay below 256, so no carry crosses lanes.
constexpr std::uint64_t LANES = 0x0101010101010101ull;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
// at_least(b, lo): b >= lo; above(b, hi): b > hi; for seven-bit lanes.
constexpr std::uint64_t at_least(std::uint64_t b, unsigned lo) { return b + LANES * (128 - lo); }
constexpr std::uint64_t above(std::uint64_t b, unsigned hi) { return b + LANES * (127 - hi); }
constexpr std::uint64_t within(std::uint64_t b, unsigned lo, unsigned hi) {
    return at_least(b, lo) & ~above(b, hi);
}
// The lanes holding a word character (the taken set above); a byte from 128 up is none.
constexpr std::uint64_t word_chars_of(std::uint64_t eight) {
    const std::uint64_t b = eight & ~HIGH_BITS;
    const std::uint64_t folded = b | (LANES * 0x20); // a letter in lower case
    const std::uint64_t found = within(folded, 'a', 'z') | within(b, '0', '9') | within(b, '_', '_') |
                                within(b, '~', '~');
    return found & ~eight & HIGH_BITS;
}
// The eight bytes with each lower-case letter turned to upper case.
constexpr std::uint64_t upper_case_of(std::uint64_t eight) {
    const std::uint64_t lower = within(eight & ~HIGH_BITS, 'a', 'z') & ~eight & HIGH_BITS;
    return eight - (lower >> 2);
}
// Every byte value, in every lane at once, against the character tests.
constexpr bool lanes_agree() {
    for (unsigned c = 0; c < 256; ++c) {
        const std::uint64_t all = LANES * c;
        if (word_chars_of(all) != (WORD_CHARS.taken[c] ? HIGH_BITS : 0)) return false;
        const unsigned up = is_lower(static_cast<int>(c)) ? c - ASC_CASE_OFFSET : c;
        if (upper_case_of(all) != LANES * up) return false;
    }
    return true;
}
static_assert(lanes_agree());
static_assert(word_chars_of(0x7E5F39302F7A6141ull) == 0x8080808000808080ull); // "Aaz/09_~"
static_assert(word_chars_of(0x402460E17B5B5A00ull) == 0x0000000000008000ull); // NUL Z [ { 0xE1 ` $ @
static_assert(upper_case_of(0x7E7B7A61605A4140ull) == 0x7E7B5A41605A4140ull); // "@AZ`az{~"

// A character's code as it stood current while GET_VLSTRING took it: a
// lower-case letter after the first had been turned to upper case.
inline int taken_code(int c) { return is_lower(c) ? c - ASC_CASE_OFFSET : c; }
} // namespace

// The word's characters are taken in one sweep over the line, and the read
// that ends the word is done here too, with the character state in locals;
// the read after a "$" runs as GET_IN_LINE_CHAR's.
void scan_word() {
    const char* const text = line.IN_LINE_S.buf; // position p is text[p - 1]
    const int length = run.I_LINE_LENGTH;
    const int first = scan.IN_LINE_CHAR_COUNTER;
    int ch = scan.IN_LINE_CH;
    int last_ch = scan.LAST_CH;
    // VLSTRING$ = IN_LINE_CH$, a one-character value, in upper case
    char* const word = scan.VLSTRING_S.buf;
    int taken = scan.IN_LINE_CH_S.len;
    word[0] = static_cast<char>(taken_code(code_of(scan.IN_LINE_CH_S.buf[0])));

    int last = first; // the last word character taken
    while (last < length) {
        // Eight characters at a time: the word characters among them, upper
        // case stored for all of them, the word's end at the first other one.
        std::uint64_t eight;
        std::memcpy(&eight, text + last, 8);
        std::uint64_t taken_mask = word_chars_of(eight);
        if (length - last < 8) taken_mask &= (std::uint64_t{1} << (8 * (length - last))) - 1;
        const std::uint64_t upper = upper_case_of(eight);
        std::memcpy(word + taken, &upper, 8);
        const std::uint64_t others = ~taken_mask & HIGH_BITS;
        if (others != 0) {
            const int n = std::countr_zero(others) / 8;
            taken += n;
            last += n;
            break;
        }
        taken += 8;
        last += 8;
    }
    int counter = first;
    if (last > first) {
        // As the reads of those characters leave it: each read kept the code
        // before it, as it was current.
        last_ch = last - 1 > first ? taken_code(code_of(text[last - 2])) : ch;
        counter = last;
        ch = taken_code(code_of(text[last - 1]));
    }
    // The read that ends the word: a call from inside GET_VLSTRING.
    char ch_byte = '~';
    const bool in_line = ++counter <= length;
    if (in_line) {
        if (counter != 1) last_ch = ch;
        ch_byte = text[counter - 1];
        ch = code_of(ch_byte);
    } else {
        ch = -1;
    }
    scan.VLSTRING_S.len = taken;
    scan.IN_LINE_CHAR_COUNTER = counter;
    scan.LAST_CH = last_ch;
    scan.IN_LINE_CH = ch;
    scan.IN_LINE_CH_S.len = 1;
    scan.IN_LINE_CH_S.buf[0] = ch_byte;
    if (in_line && ch < ASC_BLANK) [[unlikely]] below_blank();
    if (scan.IN_LINE_CH == ASC_DOLLAR) {
        join_or_stop(132, scan.VLSTRING_S, scan.VLSTRING_S, scan.IN_LINE_CH_S);
        scan.LAST_CH = ASC_DOLLAR;
        read_char();
    }
}

void check_number() {
    const char* word = scan.VLSTRING_S.buf;
    const int length = scan.VLSTRING_S.len;
    int at = 1; // the first position the loop does not accept
    while (at <= length && is_number_char(word[at - 1])) ++at;
    scan.NUMBER_LENGTH = length;
    scan.IS_NUMBER = (length > 0 && at > length) ? 1 : 0;
    // The loop stops at the rejected position, or after the last one.
    scan.NUMBER_COUNTER = at;
    const int examined = scan.IS_NUMBER ? length : at; // the position of NUMBER_CH$
    scan.NUMBER_CH_S.len = examined <= length ? 1 : 0;
    if (scan.NUMBER_CH_S.len) scan.NUMBER_CH_S.buf[0] = word[examined - 1];
    scan.NUMBER_CH = asc(scan.NUMBER_CH_S);
}

} // namespace vpx
