// The cross-reference block. Uses are counted in pass 2 for the marks (a
// label or constant that no line uses, a variable on one line only) and
// listed only while the switch is on, so that a part of the program between
// "#XREF_OFF" and "#XREF_ON" keeps its entries and loses its lines.
#include "xref/xref.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/run.hpp"
#include "io/console.hpp"
#include "core/strval.hpp"
#include "tables/tables.hpp"

namespace vpx {

bool xref_counting = false;

namespace xref_uses {
std::vector<Uses> label_uses;
std::vector<Uses> name_uses;

void list_use(std::vector<long long>& listed, long long line_number) { listed.push_back(line_number); }
} // namespace xref_uses
using xref_uses::Uses;
using xref_uses::label_uses;
using xref_uses::name_uses;

namespace {

constexpr std::size_t WIDTH = 100;     // the widest line, unless one cell alone is wider
constexpr std::size_t NAME_CAP = 24;   // the name column grows to this at most
constexpr std::size_t BECAME_CAP = 16; // and the column of what it became
constexpr std::size_t GAP = 2;         // the blanks between two columns
constexpr std::string_view LEGEND =
    "* a label or a constant that no line uses, a variable that stands on one line only";

bool directive_on_in_pass1 = false;
bool on_in_pass2 = false; // the switch was on at some point of pass 2

struct Entry {
    bool marked;
    std::string_view name;
    std::string_view became;
    long long defined;
    const std::vector<long long>* uses;
};

struct Section {
    std::string_view title;
    std::string_view became;
    std::vector<Entry> entries;
};

std::string_view number_text(long long n, char (&buf)[24]) { return {buf, static_cast<std::size_t>(decimal(n, buf))}; }

long long number_of(std::string_view text) {
    long long n = 0;
    for (const char c : text)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

// The columns: the name (after the mark and a blank), what it became, the
// line of definition (right-aligned) and the lines of use.
struct Columns {
    std::size_t became;   // where the second column starts
    std::size_t defined;  // where the third column ends
    std::size_t uses;     // where the lines of use start, also on continuation lines
};

void emit(std::string& line) {
    console().write(line);
    console().put('\n');
    line.clear();
}

// One row of the block, cell by cell: each cell at its column, or a gap
// after a cell that overran its own. A cell that would pass the width goes
// on in a continuation line, at its column; a line holding one cell alone
// may be wider.
class Row {
public:
    Row(std::string& line, std::string_view first) : line_(line) { line_ = first; }
    ~Row() { emit(line_); }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    // A cell at `at`, `gap` blanks after the last one at least; a
    // continuation line puts it at `fresh_at`.
    void left(std::string_view cell, std::size_t at) { left(cell, at, GAP, at); }
    void right(std::string_view cell, std::size_t end) {
        const std::size_t at = cell.size() < end ? end - cell.size() : 0;
        left(cell, at, GAP, at);
    }
    void left(std::string_view cell, std::size_t at, std::size_t gap, std::size_t fresh_at) {
        std::size_t from = std::max(at, line_.size() + gap);
        if (!fresh_ && from + cell.size() > WIDTH) {
            emit(line_);
            fresh_ = true;
            from = fresh_at;
        }
        line_.append(from - line_.size(), ' ');
        line_ += cell;
        fresh_ = false;
    }

private:
    std::string& line_;
    bool fresh_ = false; // a continuation line with no cell on it yet
};

void print_row(std::string& line, std::string_view first, std::string_view became, std::string_view defined,
               const std::vector<long long>& uses, const Columns& col) {
    Row row(line, first);
    row.left(became, col.became);
    row.right(defined, col.defined);
    char buf[24];
    bool any = false; // a line of use already placed: the next follows one blank after it
    for (const long long n : uses) {
        const std::string_view text = number_text(n, buf);
        // After the first, a line of use follows the last one, unless the row
        // goes on in a continuation line: there it starts the column again.
        row.left(text, any ? 0 : col.uses, any ? 1 : GAP, col.uses);
        any = true;
    }
}

} // namespace

void xref_directive_on() {
    if (run.PASS == 1) directive_on_in_pass1 = true;
    else on_in_pass2 = true;
}

void xref_pass2_begins() {
    label_uses.clear();
    name_uses.clear();
    on_in_pass2 = run.OUTPUT_XREF == TRUE;
    xref_counting = on_in_pass2 || directive_on_in_pass1;
    if (xref_counting) {
        label_uses.resize(static_cast<std::size_t>(tables.LINE_LABEL_COUNT) + 1);
        name_uses.resize(1);
    }
}

void xref_name_entered(int row) {
    if (!xref_counting) return;
    if (name_uses.size() <= static_cast<std::size_t>(row)) name_uses.resize(static_cast<std::size_t>(row) + 1);
    name_uses[static_cast<std::size_t>(row)].defined = run.LINE_NUMBER;
}

void xref_name_removed(int row) {
    if (name_uses.size() > static_cast<std::size_t>(row)) name_uses.erase(name_uses.begin() + row);
}


void xref_print() {
    if (!on_in_pass2) return;

    Section sections[3] = {{"Labels", "line", {}}, {"Variables", "name", {}}, {"Constants", "value", {}}};
    for (int row = 1; row <= tables.LINE_LABEL_COUNT; ++row) {
        const std::string_view number = tables.LINE_LABELS_S[row].cell(tables.LINE_LABELS_NUMBER).view();
        const Uses& u = label_uses[static_cast<std::size_t>(row)];
        sections[0].entries.push_back({u.lines == 0, tables.LINE_LABELS_S[row].cell(tables.LINE_LABELS_NAME).view(),
                                       number, number_of(number), &u.listed});
    }
    for (int row = 1; row <= tables.VARIABLE_NAMES_COUNT; ++row) {
        const Uses& u = name_uses[static_cast<std::size_t>(row)];
        const bool constant = tables.constant_row[row];
        sections[constant ? 2 : 1].entries.push_back({constant ? u.lines == 0 : u.lines <= 1,
                                                      tables.VARIABLE_NAMES_S[row].cell(tables.VARIABLE_NAMES_NAME).view(),
                                                      replacement(row).view(), u.defined, &u.listed});
    }

    std::size_t name_width = 7; // "Variables" fits the mark and name columns
    std::size_t became_width = 5;
    std::size_t defined_width = 7;
    char buf[24];
    for (const Section& s : sections)
        for (const Entry& e : s.entries) {
            name_width = std::max(name_width, std::min(e.name.size(), NAME_CAP));
            became_width = std::max(became_width, std::min(e.became.size(), BECAME_CAP));
            defined_width = std::max(defined_width, number_text(e.defined, buf).size());
        }
    Columns col{};
    col.became = 2 + name_width + GAP;
    col.defined = col.became + became_width + GAP + defined_width;
    col.uses = col.defined + GAP;

    std::string row;
    std::string first;
    console().write("\nCross-reference\n");
    if (options.target_named) {
        static constexpr const char* LEVELS[] = {"Color BASIC", "Extended Color BASIC", "Disk Extended Color BASIC",
                                                 "Super Extended Color BASIC"};
        console().printf("For %s (-b)\n", LEVELS[static_cast<int>(options.target)]);
    }
    for (const Section& s : sections) {
        {
            Row heading(row, s.title);
            heading.left(s.became, col.became);
            heading.right("defined", col.defined);
            heading.left("used on lines", col.uses);
        }
        for (const Entry& e : s.entries) {
            first.clear();
            first.push_back(e.marked ? '*' : ' ');
            first.push_back(' ');
            first += e.name;
            print_row(row, first, e.became, number_text(e.defined, buf), *e.uses, col);
        }
    }
    console().write(LEGEND);
    console().write("\n\n");
}

void reset_xref() {
    xref_counting = false;
    directive_on_in_pass1 = false;
    on_in_pass2 = false;
    label_uses = {};
    name_uses = {};
}

} // namespace vpx
