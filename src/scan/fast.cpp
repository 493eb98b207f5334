// The scanners of the fast path: straight code over a Cursor (the character
// state in locals) that leaves what its routine leaves, without a frame.
#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"

namespace vpx {

int below_blank(int code, int pos) {
    if (code == ASC_TAB) return ASC_BLANK;
    report(Message::CONTROL_CHARACTER_LINE, {line.IN_LINE_S});
    report(Message::CONTROL_CHARACTER_CODE, {code, pos});
    return code;
}

void next_char() {
    Cursor c = load_cursor();
    advance(c);
    store_cursor(c);
}

void scan_word() {
    Cursor c = load_cursor();
    take_word(c);
    store_cursor(c);
}

} // namespace vpx
