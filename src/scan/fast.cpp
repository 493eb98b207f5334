// The scanners of the fast path: straight code over a Cursor (the character
// state in locals) that leaves what its routine leaves, without a frame.
#include "core/run.hpp"
#include "io/console.hpp"
#include "scan/scan.hpp"

namespace vpx {

int below_blank(int code, int pos) {
    if (code == ASC_TAB) return ASC_BLANK;
    console().printf("%lld ", LINE_NUMBER);
    console().write(IN_LINE_S.view());
    console().put('\n');
    console().printf("%lld %d at %d\n", LINE_NUMBER, code, pos);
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
