// GET_VLSTRING scans a word; CHECK_IF_NUMBER decides whether it is a number.
#include "trace/frames.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"

namespace vpx {

ScanState scan;


void GET_VLSTRING() {
    ST(114);
    let_or_stop(114, scan.VLSTRING_S, scan.IN_LINE_CH_S);
    if (scan.VLSTRING_S.len > 0 && is_lower(code_of(scan.VLSTRING_S.buf[0])))
        scan.VLSTRING_S.buf[0] = static_cast<char>(scan.VLSTRING_S.buf[0] - ASC_CASE_OFFSET);
    for (;;) {
        // NEXT_VLSTRING_CH
        ST(115);
        call_GET_IN_LINE_CHAR(0);
        ST(116);
        if (scan.IN_LINE_CH < 0) {
            do_return();
            return;
        }
        // Sort the character: each test jumps to the label that appends it.
        int entry;
        ST(117);
        if (is_upper(scan.IN_LINE_CH)) {
            entry = 128;
        } else if (ST(118), is_lower(scan.IN_LINE_CH)) {
            entry = 126;
        } else if (ST(119), is_digit(scan.IN_LINE_CH)) {
            entry = 129;
        } else if (ST(120), scan.IN_LINE_CH == ASC_UNDERSCORE) {
            entry = 130;
        } else if (ST(121), scan.IN_LINE_CH == ASC_TILDE) {
            entry = 130;
        } else if (ST(122), scan.IN_LINE_CH == ASC_DOLLAR) {
            entry = 131;
        } else {
            ST(124);
            do_return();
            return;
        }
        switch (entry) {
        case 126: // VLSTRING_ADD_LOWER_ALPHA
            ST(126);
            scan.IN_LINE_CH -= ASC_CASE_OFFSET;
            ST(127);
            let_or_stop(127, scan.IN_LINE_CH_S, chr_S(scan.IN_LINE_CH));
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
        join_or_stop(132, scan.VLSTRING_S, scan.VLSTRING_S, scan.IN_LINE_CH_S);
        ST(134);
        if (scan.IN_LINE_CH == ASC_DOLLAR) {
            scan.LAST_CH = ASC_DOLLAR;
            call_GET_IN_LINE_CHAR(1);
            // Resume point 1 is itself a return: GET_VLSTRING ends here.
            do_return();
            return;
        }
        ST(135);
        word_hook(scan.VLSTRING_S);
    }
}

void CHECK_IF_NUMBER() {
    ST(236);
    scan.IS_NUMBER = 0;
    ST(237);
    scan.NUMBER_LENGTH = len(scan.VLSTRING_S);
    ST(238);
    push_loop(13);
    scan.NUMBER_COUNTER = 1;
    for (;;) {
        ST(239);
        ST(240);
        let_or_stop(240, scan.NUMBER_CH_S, mid_S(temp_S, scan.VLSTRING_S, scan.NUMBER_COUNTER, 1));
        ST(241);
        scan.NUMBER_CH = asc(scan.NUMBER_CH_S);
        ST(242);
        ST(243);
        const bool accepted = (is_digit(scan.NUMBER_CH) || scan.NUMBER_CH == ASC_PERIOD) ||
                              (ST(244), scan.NUMBER_CH == ASC_PLUS || scan.NUMBER_CH == ASC_MINUS) ||
                              (ST(245), scan.NUMBER_CH == 'E' || scan.NUMBER_CH == 'e');
        if (!accepted) {
            ST(246);
            ST(247);
            do_return(); // the loop frame goes with the call frame
            return;
        }
        // MORE_NUMBERS
        ST(249);
        do_next();
        if (++scan.NUMBER_COUNTER > scan.NUMBER_LENGTH) {
            loop_end();
            break;
        }
    }
    ST(250);
    scan.IS_NUMBER = 1;
    ST(251);
    do_return();
}

void scan_begin_line() {
    scan.IN_LINE_CHAR_COUNTER = 0;
    scan.LAST_CH = ASC_TILDE;
    scan.high_byte_said = false;
}

void reset_scan() { scan = {}; }

} // namespace vpx
