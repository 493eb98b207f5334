// The scanners as straight code, for when no switch records their
// statements. Each one leaves what its routine leaves: the character state,
// the word, the counters, and the frames its GOSUBs and loops write into the
// slots of the routine frame stack (a slot keeps the last frame that stood
// there, and a later `debug` return shows it).
#include "driver/driver.hpp"
#include "runtime/console.hpp"
#include "runtime/frames.hpp"
#include "scan/scan.hpp"

namespace vpx {

namespace {
// The frame that a GOSUB or FOR writes into the slot above the top, without
// raising the depth: the routine's return or loop end takes it away again.
inline void write_frame_above(int offset, int marker, int resume) {
    while (frames.depth + offset > frames.capacity) grow_frames();
    frames.slot[frames.depth + offset] =
        Frame{static_cast<std::int16_t>(marker), static_cast<std::int16_t>(resume)};
}

// What GET_IN_LINE_CHAR does below code 32: a TAB becomes a blank, any other
// code is reported.
void below_blank() {
    if (IN_LINE_CH == ASC_TAB) {
        IN_LINE_CH_S.buf[0] = ' ';
        IN_LINE_CH = ASC_BLANK;
        return;
    }
    console().printf("%d ", LINE_NUMBER);
    console().write(IN_LINE_S.view());
    console().put('\n');
    console().printf("%d %d at %d\n", LINE_NUMBER, IN_LINE_CH, IN_LINE_CHAR_COUNTER);
}

// GET_IN_LINE_CHAR's work, its call frame in the slot above the top.
inline void next_char(int resume) {
    write_frame_above(1, CALL_MARKER, resume);
    switcher = resume;
    if (++IN_LINE_CHAR_COUNTER > I_LINE_LENGTH) {
        IN_LINE_CH = -1;
        IN_LINE_CH_S.buf[0] = '~';
        IN_LINE_CH_S.len = 1;
        return;
    }
    if (IN_LINE_CHAR_COUNTER != 1) LAST_CH = IN_LINE_CH;
    const char c = IN_LINE_S.at(IN_LINE_CHAR_COUNTER);
    IN_LINE_CH_S.buf[0] = c;
    IN_LINE_CH_S.len = 1;
    IN_LINE_CH = code_of(c);
    if (IN_LINE_CH < ASC_BLANK) [[unlikely]] below_blank();
}
} // namespace

void read_char_untraced(int resume) { next_char(resume); }

void get_vlstring_untraced(int resume) {
    write_frame_above(1, CALL_MARKER, resume);
    ++frames.depth; // the reads below are calls from inside GET_VLSTRING
    let_or_stop(114, VLSTRING_S, IN_LINE_CH_S);
    if (VLSTRING_S.len > 0 && is_lower(code_of(VLSTRING_S.buf[0])))
        VLSTRING_S.buf[0] = static_cast<char>(VLSTRING_S.buf[0] - ASC_CASE_OFFSET);
    for (;;) {
        next_char(0);
        const int c = IN_LINE_CH;
        if (c < 0) break;
        if (is_lower(c)) {
            IN_LINE_CH = c - ASC_CASE_OFFSET;
            IN_LINE_CH_S.buf[0] = static_cast<char>(IN_LINE_CH);
        } else if (!is_upper(c) && !is_digit(c) && c != ASC_UNDERSCORE && c != ASC_TILDE && c != ASC_DOLLAR) {
            break;
        }
        join_or_stop(132, VLSTRING_S, VLSTRING_S, IN_LINE_CH_S);
        if (c == ASC_DOLLAR) {
            LAST_CH = ASC_DOLLAR;
            next_char(1);
            break;
        }
    }
    --frames.depth;
    switcher = resume;
}

void check_if_number_untraced(int resume) {
    write_frame_above(1, CALL_MARKER, resume);
    write_frame_above(2, LOOP_MARKER, 13);
    IS_NUMBER = 0;
    NUMBER_LENGTH = len(VLSTRING_S);
    NUMBER_COUNTER = 1;
    for (;;) {
        mid_S(NUMBER_CH_S, VLSTRING_S, NUMBER_COUNTER, 1);
        NUMBER_CH = asc(NUMBER_CH_S);
        const int c = NUMBER_CH;
        if (!is_digit(c) && c != ASC_PERIOD && c != ASC_PLUS && c != ASC_MINUS && c != 'E' && c != 'e') break;
        // NEXT, then the continue step
        forvar = LOOP_MARKER;
        back = 14;
        if (++NUMBER_COUNTER > NUMBER_LENGTH) {
            IS_NUMBER = 1;
            break;
        }
    }
    switcher = resume;
}

} // namespace vpx
