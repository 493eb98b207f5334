// Packing a written line for the CoCo: the blanks it does not need dropped
// (a blank goes when the line's tokens, crunched as the ROM crunches them,
// stay exactly as they were, its other blanks aside), and with -p the jumps
// said shorter (THEN GOTO 20 is THEN 20). What a packed line tells the
// joining of lines is gathered on the way: the lines it jumps to and
// whether more statements may follow it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "basic/tokens.hpp"

namespace vpx {

// What packing found in a line.
struct PackFacts {
    std::size_t crunched_before = 0; // bytes of its crunched text, as it was
    std::size_t crunched_after = 0;  // and packed
    // Whether a statement joined after a colon would run as it does on a
    // line of its own: false after IF (its THEN and ELSE take the rest of
    // the line), REM, ' and DATA, and in a string left open.
    bool takes_more = true;
};

// What a packing does besides the blanks.
struct PackSwitches {
    CocoBasic basic = CocoBasic::SUPER; // whose keywords the line is crunched with
    bool shorten_jumps = false;         // THEN GOTO n and ELSE GOTO n said as THEN n, ELSE n
};

// Writes at `out` (room for text.size() bytes, apart from the text's) the
// statements of a line (`text`: what follows its number and the blank after
// it) packed, and returns their length. Blanks in strings, in the text after
// REM and ', and in DATA items stay; a run of blanks the crunch needs is one
// blank. The line numbers the line refers to (after GOTO, GOSUB, THEN, ELSE,
// RUN, RESTORE, EDIT, both ends of LIST, LLIST and DEL's range, RENUM's
// first two, ON ... GOTO/GOSUB lists) are appended to `targets` when it is
// given, in the line's order.
std::size_t pack_statements(std::string_view text, char* out, const PackSwitches& switches, PackFacts& facts,
                            std::vector<unsigned>* targets = nullptr);

} // namespace vpx
