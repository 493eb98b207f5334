// GET_VLSTRING scans a word; CHECK_IF_NUMBER decides whether it is a number.
#include "trace/frames.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"

namespace vpx {

StrVal VLSTRING_S;
int IS_NUMBER = 0;
int NUMBER_LENGTH = 0;
int NUMBER_COUNTER = 0;
StrVal NUMBER_CH_S;
int NUMBER_CH = 0;

void GET_VLSTRING() {
    ST(114);
    let_or_stop(114, VLSTRING_S, IN_LINE_CH_S);
    if (VLSTRING_S.len > 0 && is_lower(code_of(VLSTRING_S.buf[0])))
        VLSTRING_S.buf[0] = static_cast<char>(VLSTRING_S.buf[0] - ASC_CASE_OFFSET);
    for (;;) {
        // NEXT_VLSTRING_CH
        ST(115);
        call_GET_IN_LINE_CHAR(0);
        ST(116);
        if (IN_LINE_CH < 0) {
            do_return();
            return;
        }
        // Sort the character: each test jumps to the label that appends it.
        int entry;
        ST(117);
        if (is_upper(IN_LINE_CH)) {
            entry = 128;
        } else if (ST(118), is_lower(IN_LINE_CH)) {
            entry = 126;
        } else if (ST(119), is_digit(IN_LINE_CH)) {
            entry = 129;
        } else if (ST(120), IN_LINE_CH == ASC_UNDERSCORE) {
            entry = 130;
        } else if (ST(121), IN_LINE_CH == ASC_TILDE) {
            entry = 130;
        } else if (ST(122), IN_LINE_CH == ASC_DOLLAR) {
            entry = 131;
        } else {
            ST(124);
            do_return();
            return;
        }
        switch (entry) {
        case 126: // VLSTRING_ADD_LOWER_ALPHA
            ST(126);
            IN_LINE_CH -= ASC_CASE_OFFSET;
            ST(127);
            let_or_stop(127, IN_LINE_CH_S, chr_S(IN_LINE_CH));
            [[fallthrough]];
        case 128: // VLSTRING_ADD_UPPER_ALPHA
            ST(128);
            [[fallthrough]];
        case 129: // VLSTRING_ADD_NUMBER
            ST(129);
            [[fallthrough]];
        case 130: // VLSTRING_ADD_SPECIAL
            ST(130);
            [[fallthrough]];
        default: // VLSTRING_ADD_DOLLAR
            ST(131);
        }
        ST(132);
        join_or_stop(132, VLSTRING_S, VLSTRING_S, IN_LINE_CH_S);
        ST(134);
        if (IN_LINE_CH == ASC_DOLLAR) {
            LAST_CH = ASC_DOLLAR;
            call_GET_IN_LINE_CHAR(1);
            // Resume point 1 is itself a return: GET_VLSTRING ends here.
            do_return();
            return;
        }
        ST(135);
        word_hook(VLSTRING_S);
    }
}

void CHECK_IF_NUMBER() {
    ST(236);
    IS_NUMBER = 0;
    ST(237);
    NUMBER_LENGTH = len(VLSTRING_S);
    ST(238);
    push_loop(13);
    NUMBER_COUNTER = 1;
    for (;;) {
        ST(239);
        ST(240);
        let_or_stop(240, NUMBER_CH_S, mid_S(temp_S, VLSTRING_S, NUMBER_COUNTER, 1));
        ST(241);
        NUMBER_CH = asc(NUMBER_CH_S);
        ST(242);
        ST(243);
        const bool accepted = (is_digit(NUMBER_CH) || NUMBER_CH == ASC_PERIOD) ||
                              (ST(244), NUMBER_CH == ASC_PLUS || NUMBER_CH == ASC_MINUS) ||
                              (ST(245), NUMBER_CH == 'E' || NUMBER_CH == 'e');
        if (!accepted) {
            ST(246);
            ST(247);
            do_return(); // the loop frame goes with the call frame
            return;
        }
        // MORE_NUMBERS
        ST(249);
        do_next();
        if (++NUMBER_COUNTER > NUMBER_LENGTH) {
            loop_end();
            break;
        }
    }
    ST(250);
    IS_NUMBER = 1;
    ST(251);
    do_return();
}

void reset_scan() {
    IN_LINE_CHAR_COUNTER = 0;
    IN_LINE_CH = 0;
    IN_LINE_CH_S.clear();
    LAST_CH = ASC_TILDE;
    VLSTRING_S.clear();
    IS_NUMBER = NUMBER_LENGTH = NUMBER_COUNTER = NUMBER_CH = 0;
    NUMBER_CH_S.clear();
    QSTRING_S.clear();
    QSTRING_SKIP_VARIABLE = QSTRING_CHAR_COUNTER_SAVE = QSTRING_LENGTH = QSTRING_CONSTANT_LENGTH = 0;
    QSTRING_LAST_CHAR_SAVE_S.clear();
}

} // namespace vpx
