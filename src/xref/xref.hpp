// The cross-reference: for every label, variable and constant, what it
// became, where it was defined and the output lines that use it. Pass 2
// records the uses while the cross-reference switch is on; the block is
// printed when pass 2 ends normally and the switch was on at any point of it.
#pragma once

#include <vector>

#include "core/run.hpp"

namespace vpx {

// Whether pass 2 counts uses: the switch is on at its start or a directive
// of the source can switch it on. Off in pass 1 and in every run that can
// print no cross-reference, so that such a run does no work for it.
extern bool xref_counting;

void xref_directive_on();   // a directive line has switched the cross-reference on
void xref_pass2_begins();   // after the command line is read again for pass 2
void xref_name_entered(int row); // a new row of the variable table
void xref_name_removed(int row); // a row taken out again, the rows after it one up

// The uses of the labels and the names, by row (entry 0 unused), made when
// pass 2 begins, only for a run that counts; counted inline, at every use.
namespace xref_uses {
struct Uses {
    long long defined = 0; // the line of definition (a label's is its number)
    long long last = 0;    // the last line counted
    long long lines = 0;   // the lines that use it, whatever the switch says
    std::vector<long long> listed; // the lines of use while the switch was on
};
extern std::vector<Uses> label_uses;
extern std::vector<Uses> name_uses;
// Out of line: the growth of a list needs registers that the counting,
// done for every use, does without.
[[gnu::noinline]] void list_use(std::vector<long long>& listed, long long line_number);
[[gnu::always_inline]] inline void record(Uses& uses) {
    if (line.DEF_CONSTANT == TRUE) return; // a definition line is no output line
    if (uses.last != run.LINE_NUMBER) {
        uses.last = run.LINE_NUMBER;
        ++uses.lines;
    }
    if (run.OUTPUT_XREF == TRUE && (uses.listed.empty() || uses.listed.back() != run.LINE_NUMBER))
        list_use(uses.listed, run.LINE_NUMBER);
}
} // namespace xref_uses

// A label (row of the label table) or a name (row of the variable table)
// joined to the line being translated.
inline void xref_label_used(int row) {
    if (xref_counting) [[unlikely]] xref_uses::record(xref_uses::label_uses[static_cast<std::size_t>(row)]);
}
inline void xref_name_used(int row) {
    if (xref_counting) [[unlikely]] xref_uses::record(xref_uses::name_uses[static_cast<std::size_t>(row)]);
}

// At the normal end of pass 2: the block on standard output, when the
// switch was on at any point of pass 2.
void xref_print();

void reset_xref();

} // namespace vpx
