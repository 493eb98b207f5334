#include "trace/trace.hpp"

#include <string>
#include <vector>

#include "io/console.hpp"
#include "io/files.hpp"
#include "trace/statements.hpp"
#include "io/stop.hpp"

namespace vpx {

TraceSwitches trace;
bool always_literal = false;

namespace {

// The texts the statement hook writes, made once from the statement table,
// with their line ends already in the trace file's CR LF form.
struct TraceTexts {
    std::vector<std::string> tron_line;  // "\n90   IF ..." or "\n\n89  LABEL text"
    std::vector<std::string> label_line; // "\n89 LABEL"; empty for other kinds
    TraceTexts() : tron_line(LAST_STATEMENT + 1), label_line(LAST_STATEMENT + 1) {
        for (int i = 0; i < STATEMENT_COUNT; ++i) {
            const Statement& s = STATEMENTS[i];
            const std::string n = std::to_string(s.number);
            auto at = static_cast<std::size_t>(s.number);
            switch (s.kind) {
            case StatementKind::LABELLED:
                label_line[at] = "\n" + n + " " + s.label;
                tron_line[at] = "\n\n" + n + "  " + s.label + " " + s.text;
                break;
            case StatementKind::PLAIN:
                tron_line[at] = "\n" + n + "   " + s.text;
                break;
            case StatementKind::EMPTY:
                tron_line[at] = "\n" + n + "  ";
                break;
            case StatementKind::UNUSED:
                break;
            }
            tron_line[at] = crlf(tron_line[at]);
            label_line[at] = crlf(label_line[at]);
        }
    }
    static std::string crlf(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }
};

const TraceTexts& texts() {
    static const TraceTexts t;
    return t;
}

std::string unavailable_reason;
bool unavailable = false;
bool unavailable_said = false;

bool trace_opened = false; // the trace file was asked for

void update_switches() {
    trace.lines = (trace.label | trace.tron) != 0;
    if (!(trace.label | trace.tron | trace.echo | trace.debug)) return;
    if (!trace_opened) {
        trace_opened = true;
        if (const char* why = open_trace_file()) {
            unavailable = true;
            unavailable_reason = why;
        }
    }
    if (unavailable && !unavailable_said) {
        unavailable_said = true;
        console().printf("volpex: bug.bas: %s - no trace is written\n", unavailable_reason.c_str());
    }
}

} // namespace

void trace_statement(int number) {
    // A number outside the table has no texts: nothing is traced.
    if (number < FIRST_STATEMENT || number > LAST_STATEMENT) return;
    const TraceTexts& t = texts();
    const auto at = static_cast<std::size_t>(number);
    if (trace.label) bug().write_bytes(t.label_line[at]);
    if (trace.tron) bug().write_bytes(t.tron_line[at]);
}

void character_hook(const StrVal& ch) {
    if (!trace.lines) return;
    bug().write("  ");
    bug().write(ch.view());
}

void word_hook(const StrVal& word) {
    if (!trace.lines) return;
    bug().write("  ");
    bug().write(word.view());
}

bool is_control_line(std::string_view text) {
    return text == "tron" || text == "label" || text == "debug" || text == "echo" || text == "exit";
}

void read_hook(const StrVal& line, long long line_number, int pass) {
    const std::string_view copy = showquotes(line);
    if (trace.lines) bug().put('\n');
    if (trace.echo) {
        bug().write("\n****** ");
        bug().number(line_number);
        bug().put(' ');
        bug().write(copy);
    }
    if (pass != 2) return;
    const std::string_view text = line.view();
    if (text == "tron") trace.tron = 1;
    if (text == "label") trace.label = 1;
    if (text == "debug") trace.debug = 1;
    if (text == "echo") trace.echo = 1;
    if (trace.label || trace.tron) trace.echo = 1;
    update_switches();
    if (text == "exit") stop_run(STATUS_OK);
}

void output_hook(std::string_view copy) {
    if (trace.lines) bug().put('\n');
    if (trace.echo) {
        console().write("\n++++++ ");
        console().write(copy);
    }
}

void reset_trace() {
    trace = {};
    unavailable = false;
    unavailable_said = false;
    trace_opened = false;
    unavailable_reason.clear();
}

} // namespace vpx
