// GET_IN_LINE_CHAR: one step to the right in the current line.
#include "core/messages.hpp"
#include "core/run.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"

namespace vpx {


void GET_IN_LINE_CHAR() {
    ST(89);
    ++scan.IN_LINE_CHAR_COUNTER;
    ST(90);
    if (scan.IN_LINE_CHAR_COUNTER > run.I_LINE_LENGTH) {
        // END_IN_LINE
        ST(106);
        scan.IN_LINE_CH = -1;
        ST(107);
        let_or_stop(107, scan.IN_LINE_CH_S, chr_S(ASC_TILDE));
        ST(108);
        do_return();
        return;
    }
    ST(91);
    ST(92);
    // The first character of a line keeps the tilde stored when it was read.
    if (scan.IN_LINE_CHAR_COUNTER != 1) scan.LAST_CH = scan.IN_LINE_CH;
    ST(93);
    // MID$(IN_LINE$, IN_LINE_CHAR_COUNTER, 1): the position is inside the line.
    scan.IN_LINE_CH_S.buf[0] = line.IN_LINE_S.at(scan.IN_LINE_CHAR_COUNTER);
    scan.IN_LINE_CH_S.len = 1;
    ST(94);
    scan.IN_LINE_CH = asc(scan.IN_LINE_CH_S);
    character_hook(scan.IN_LINE_CH_S);
    if (scan.IN_LINE_CH < 0 && scan.in_qstring) [[unlikely]] {
        // Only a byte of 128 or more in a quoted string runs these statements.
        ST(109);
        ST(110);
        scan.IN_LINE_CH += 256;
        ST(111);
        say_high_byte(scan.IN_LINE_CH);
        ST(112);
        do_return();
        return;
    }
    ST(95);
    if (scan.IN_LINE_CH >= ASC_BLANK) {
        do_return();
        return;
    }
    ST(96);
    if (scan.IN_LINE_CH == ASC_TAB) {
        // SUBSTUTE_SPACE_FOR_TAB
        ST(102);
        let_or_stop(102, scan.IN_LINE_CH_S, chr_S(ASC_BLANK));
        ST(103);
        scan.IN_LINE_CH = ASC_BLANK;
        ST(104);
        do_return();
        return;
    }
    ST(97);
    ST(98);
    report(Message::CONTROL_CHARACTER_LINE, {line.IN_LINE_S});
    ST(99);
    report(Message::CONTROL_CHARACTER_CODE, {scan.IN_LINE_CH, scan.IN_LINE_CHAR_COUNTER});
    ST(100);
    do_return();
}

} // namespace vpx
