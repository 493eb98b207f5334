// GET_IN_LINE_CHAR: one step to the right in the current line.
#include "core/run.hpp"
#include "io/console.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"

namespace vpx {

int IN_LINE_CHAR_COUNTER = 0;
int IN_LINE_CH = 0;
StrVal IN_LINE_CH_S;
int LAST_CH = ASC_TILDE;

void GET_IN_LINE_CHAR() {
    ST(89);
    ++IN_LINE_CHAR_COUNTER;
    ST(90);
    if (IN_LINE_CHAR_COUNTER > I_LINE_LENGTH) {
        // END_IN_LINE
        ST(106);
        IN_LINE_CH = -1;
        ST(107);
        let_or_stop(107, IN_LINE_CH_S, chr_S(ASC_TILDE));
        ST(108);
        do_return();
        return;
    }
    ST(91);
    ST(92);
    // The first character of a line keeps the tilde stored when it was read.
    if (IN_LINE_CHAR_COUNTER != 1) LAST_CH = IN_LINE_CH;
    ST(93);
    // MID$(IN_LINE$, IN_LINE_CHAR_COUNTER, 1): the position is inside the line.
    IN_LINE_CH_S.buf[0] = IN_LINE_S.at(IN_LINE_CHAR_COUNTER);
    IN_LINE_CH_S.len = 1;
    ST(94);
    IN_LINE_CH = asc(IN_LINE_CH_S);
    character_hook(IN_LINE_CH_S);
    ST(95);
    if (IN_LINE_CH >= ASC_BLANK) {
        do_return();
        return;
    }
    ST(96);
    if (IN_LINE_CH == ASC_TAB) {
        // SUBSTUTE_SPACE_FOR_TAB
        ST(102);
        let_or_stop(102, IN_LINE_CH_S, chr_S(ASC_BLANK));
        ST(103);
        IN_LINE_CH = ASC_BLANK;
        ST(104);
        do_return();
        return;
    }
    ST(97);
    ST(98);
    console().printf("%lld ", LINE_NUMBER);
    console().write(IN_LINE_S.view());
    console().put('\n');
    ST(99);
    console().printf("%lld %d at %d\n", LINE_NUMBER, IN_LINE_CH, IN_LINE_CHAR_COUNTER);
    ST(100);
    do_return();
}

} // namespace vpx
