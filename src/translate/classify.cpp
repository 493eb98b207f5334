// Line classification by the first character, and the directive lines.
#include "core/messages.hpp"
#include "core/run.hpp"
#include "core/points.hpp"
#include "trace/routine.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "translate/translate.hpp"
#include "xref/xref.hpp"

namespace vpx {

int instr(std::string_view text, std::string_view word) {
    if (text.size() < word.size() + 1) return 0;
    for (std::size_t start = text.size() - word.size(); start >= 1; --start)
        if (text.compare(start, word.size(), word) == 0) return static_cast<int>(start);
    return 0;
}

Point COLUMN_ONE() {
    ST(282);
    call_GET_IN_LINE_CHAR(15);
    ST(283);
    if (scan.IN_LINE_CH == ASC_POUND) return Point::VOLPEX_COMMAND;
    ST(284);
    if (scan.IN_LINE_CH == ASC_BLANK) return Point::NO_LINE_LABLE;
    ST(285);
    if (scan.IN_LINE_CH == ASC_SINGLE_QUOTE) return Point::COMMENT;
    ST(286);
    ST(287);
    if (is_upper(scan.IN_LINE_CH)) return Point::LINE_LABEL;
    ST(288);
    if (is_lower(scan.IN_LINE_CH)) return Point::LINE_LABEL;
    ST(289);
    if (is_digit(scan.IN_LINE_CH)) return Point::LINE_LABEL;
    ST(290);
    if (scan.IN_LINE_CH == ASC_UNDERSCORE) return Point::LINE_LABEL;
    ST(291);
    return Point::COMMENT;
}

Point COMMENT() {
    comment_line(line.IN_LINE_S.view());
    ST(292);
    return run.PASS == 1 ? Point::OUTPUT_LINE : Point::PASS2_CONTINUE;
}

void comment_line(std::string_view text) {
    // The CoCo's short PRINT, which lost its indent.
    if (run.PASS == 1 && !text.empty() && text.front() == '?') report(Message::QUESTION_MARK_IN_COLUMN_ONE);
}

Point VOLPEX_COMMAND() {
    // Each directive word looked for (statements 294 to 300).
    for (int s = 294; s <= 300; ++s) ST(s);
    if (take_directives(line.IN_LINE_S.view())) return Point::NO_LINE_LABLE;
    ST(301);
    ST(303);
    return Point::BLANK_LINE;
}

bool take_directives(std::string_view text) {
    bool directive = false; // a directive word in upper case
    if (instr(text, "LIST_ON")) {
        run.OUTPUT_LISTING = TRUE;
        directive = true;
    }
    if (instr(text, "LIST_OFF")) {
        run.OUTPUT_LISTING = FALSE;
        directive = true;
    }
    if (instr(text, "XREF_ON")) {
        run.OUTPUT_XREF = TRUE;
        xref_directive_on();
        directive = true;
    }
    if (instr(text, "XREF_OFF")) {
        run.OUTPUT_XREF = FALSE;
        directive = true;
    }
    if (instr(text, "CONSTANT")) {
        line.DEF_CONSTANT = TRUE;
        return true;
    }
    if (!directive && run.PASS == 2) directive_case_warnings(text);
    return false;
}

LineKind line_kind(int first) {
    if (first == ASC_POUND) return LineKind::DIRECTIVE;
    if (first == ASC_BLANK) return LineKind::CODE;
    if (first == ASC_SINGLE_QUOTE) return LineKind::COMMENT;
    if (is_upper(first) || is_lower(first) || is_digit(first) || first == ASC_UNDERSCORE) return LineKind::LABEL;
    return LineKind::COMMENT;
}

Point BLANK_LINE() {
    ST(304);
    return run.PASS == 1 ? Point::OUTPUT_LINE : Point::PASS2_CONTINUE;
}

Point NO_LINE_LABLE() {
    ST(306);
    return run.PASS == 1 ? Point::OUTPUT_LINE : Point::PARSE_LINE;
}

} // namespace vpx
