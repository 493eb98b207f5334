// The scanners of the fast path: straight code over a Cursor (the character
// state in locals) that leaves what its routine leaves, without a frame.
#include "core/messages.hpp"
#include "core/run.hpp"
#include "scan/scan.hpp"

namespace vpx {

void say_high_byte(int byte) {
    if (scan.high_byte_said) return;
    scan.high_byte_said = true;
    report(Message::HIGH_BYTE_IN_STRING, {byte - 128});
}

int high_byte_in_string(int code) {
    say_high_byte(code + 256);
    return code + 256;
}

int below_blank(int code, int pos) {
    if (code < 0 && scan.in_qstring) return high_byte_in_string(code);
    if (code == ASC_TAB) return ASC_BLANK;
    report(Message::CONTROL_CHARACTER_LINE, {line.IN_LINE_S});
    report(Message::CONTROL_CHARACTER_CODE, {code, pos});
    return code;
}

bool take_word_apart(Cursor& c) { return take_word(c); }


} // namespace vpx
