// The cross-reference: for every label, variable and constant, what it
// became, where it was defined and the output lines that use it. Pass 2
// records the uses while the cross-reference switch is on; the block is
// printed when pass 2 ends normally and the switch was on at any point of it.
#pragma once

namespace vpx {

// Whether pass 2 counts uses: the switch is on at its start or a directive
// of the source can switch it on. Off in pass 1 and in every run that can
// print no cross-reference, so that such a run does no work for it.
extern bool xref_counting;

void xref_directive_on();   // a directive line has switched the cross-reference on
void xref_pass2_begins();   // after the command line is read again for pass 2
void xref_name_entered(int row); // a new row of the variable table
void xref_name_removed(int row); // a row taken out again, the rows after it one up

void xref_record_label(int row);
void xref_record_name(int row);
// A label (row of the label table) or a name (row of the variable table)
// joined to the line being translated.
inline void xref_label_used(int row) {
    if (xref_counting) [[unlikely]] xref_record_label(row);
}
inline void xref_name_used(int row) {
    if (xref_counting) [[unlikely]] xref_record_name(row);
}

// At the normal end of pass 2: the block on standard output, when the
// switch was on at any point of pass 2.
void xref_print();

void reset_xref();

} // namespace vpx
