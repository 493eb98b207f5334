// The two-pass line loop: NEXT_LINE, the end of every line, the end of each
// pass, the pass change and ALL_DONE.
#include <cstring>
#include <string_view>

#include "driver/driver.hpp"
#include "io/files.hpp"
#include "core/points.hpp"
#include "io/reader.hpp"
#include "io/console.hpp"
#include "trace/frames.hpp"
#include "io/stop.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "xref/xref.hpp"

namespace vpx {

int PASS = 1;
long long LINE_NUMBER = 1;
long long LINE_COUNT = 0;
long long ERRORS = 0;
long long WARNINGS = 0;
int I_EOF = 0;
int I_LINE_LENGTH = 0;
StrVal IN_LINE_S;
StrVal OUTPUT_STRING_S;
int DEF_CONSTANT = FALSE;
int DATA_LINE = FALSE;
int VLSTRING_COUNT = 0;
int run_status = 0;
long long max_lines = 2147483647;

namespace {
// In pass 1 with nothing traced and nothing listed, a code line, a comment
// line or a blank line only counts: COLUMN_ONE reads its first character
// (a blank, a TAB or a quote: no report, no label, no directive), and the
// line ends at OUTPUT_LINE and PASS2_CONTINUE with nothing to do but the
// next line number. Such lines are passed over in the reader's buffer, and
// what the last of them leaves that the next line's steps do not set again
// is set at the end: the line length, and the first character's read.
void pass_counting_lines() {
    if (PASS != 1 || literal_path || OUTPUT_LISTING == TRUE) return;
    LinePeek peek;
    long long passed = 0;
    // The line past the most a source may have is read by NEXT_LINE, which stops there.
    const long long room = max_lines - LINE_NUMBER;
    long last_length = 0;
    char last_first = '\0'; // the first character of the last line read at COLUMN_ONE
    while (passed < room && peek_line(peek)) {
        const char first = peek.first;
        if (peek.text_length > LINE_LIMIT) break;
        if (peek.text_length > 0) {
            if (first != ' ' && first != '\t' && first != '\'') break;
            last_first = first;
        }
        last_length = peek.text_length;
        pass_line(peek);
        ++passed;
    }
    if (passed == 0) return;
    LINE_NUMBER += passed;
    I_LINE_LENGTH = static_cast<int>(last_length);
    if (last_first != '\0') {
        // COLUMN_ONE's read of the last of them: the character (a TAB read
        // as a blank).
        IN_LINE_CH = last_first == '\t' ? ASC_BLANK : last_first;
        IN_LINE_CH_S.len = 1;
        IN_LINE_CH_S.buf[0] = static_cast<char>(IN_LINE_CH);
    }
}
// The CoCo enters an ASCII program line by line as if it were typed, and a
// line number with nothing after it deletes that line instead of making it:
// a line that holds nothing after its number but blanks (a label alone, a
// control line, a line whose words all vanished) is written as the number,
// a blank and REM, so that a jump to it finds it. `room` holds that text.
std::string_view written_line(std::string_view line, char* room) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    std::size_t rest = digits;
    while (rest < line.size() && line[rest] == ' ') ++rest;
    if (rest != line.size() || digits == 0 || digits > 20) [[likely]] return line;
    std::memcpy(room, line.data(), digits);
    std::memcpy(room + digits, " REM", 4);
    return {room, digits + 4};
}
// The CoCo's own limits on a written line: its input buffer takes 249
// characters of a line (the rest is lost without a word when it LOADs an
// ASCII file), and its highest line number is 63999.
constexpr std::size_t COCO_LINE_LIMIT = 249;
constexpr long long COCO_HIGHEST_LINE = 63999;
bool number_too_large_said = false;

[[gnu::noinline, gnu::cold]] void coco_limits(std::size_t length) {
    if (length > COCO_LINE_LIMIT) {
        console().printf("%lld Line too long for the CoCo - %zu characters, at most %zu\n", LINE_NUMBER, length,
                         COCO_LINE_LIMIT);
        ++WARNINGS;
    }
    if (LINE_NUMBER > COCO_HIGHEST_LINE && !number_too_large_said) {
        number_too_large_said = true;
        console().printf("%lld Line number too large for the CoCo - at most %lld\n", LINE_NUMBER, COCO_HIGHEST_LINE);
        ++ERRORS;
    }
}
} // namespace

void input(StrVal& line) { input(line.buf, line.len); }

Point NEXT_LINE() {
    pass_counting_lines();
    ST(260);
    input(IN_LINE_S);
    if (PASS == 1 && eof == 0 && LINE_NUMBER > max_lines) [[unlikely]] {
        console().printf("%lld Too many lines", LINE_NUMBER);
        fatal_stop();
    }
    if (PASS == 1 && input_length > LINE_LIMIT) {
        console().printf("%lld Line too long - %ld characters, at most %ld\n", LINE_NUMBER, input_length, LINE_LIMIT);
        ++ERRORS;
    }
    ST(261);
    ST(262);
    IN_LINE_CHAR_COUNTER = 0;
    ST(263);
    LAST_CH = ASC_TILDE;
    ST(264);
    DEF_CONSTANT = FALSE;
    ST(265);
    DATA_LINE = FALSE;
    ST(266);
    VLSTRING_COUNT = 0;
    ST(268);
    ST(269);
    if (literal_path) read_hook(IN_LINE_S, LINE_NUMBER, PASS);
    I_EOF = eof ? -1 : 0;
    ST(270);
    ST(271);
    if (I_EOF == -1) return Point::I_FILE_END;
    ST(272);
    I_LINE_LENGTH = len(IN_LINE_S);
    ST(273);
    if (I_LINE_LENGTH == 0) return Point::BLANK_LINE;
    ST(274);
    ST(281);
    return Point::COLUMN_ONE;
}

Point OUTPUT_LINE() {
    ST(503);
    if (PASS == 1 && OUTPUT_LISTING == TRUE) {
        console().printf("%lld ", LINE_NUMBER);
        console().write(IN_LINE_S.view());
        console().put('\n');
    }
    ST(504);
    ST(505);
    if (DEF_CONSTANT == TRUE) return Point::PASS2_CONTINUE;
    ST(506);
    ST(507);
    if (PASS == 2) {
        // An output line is made of the line's own characters and the tables'
        // texts, none of which holds a line feed.
        char bare[32];
        const std::string_view text = written_line(OUTPUT_STRING_S.view(), bare);
        file_o().write_line(text);
        if (literal_path) output_hook(text);
        if (text.size() > COCO_LINE_LIMIT || LINE_NUMBER > COCO_HIGHEST_LINE) [[unlikely]] coco_limits(text.size());
    }
    ST(508);
    return Point::PASS2_CONTINUE;
}

Point PASS2_CONTINUE() {
    ST(509);
    ++LINE_NUMBER;
    ST(510);
    return Point::NEXT_LINE;
}

Point I_FILE_END() {
    ST(512);
    LINE_COUNT = LINE_NUMBER - 1;
    ST(513);
    if (PASS == 2) check_source_at_end();
    if (quiet != 1) console().printf("Pass %d; %lld lines\n", PASS, LINE_COUNT);
    ST(514);
    ST(515);
    ST(516);
    if (PASS == 2) return Point::ALL_DONE;
    ST(518);
    ST(519);
    ST(520);
    ST(521);
    return Point::LOAD_KEYWORDS;
}

Point END_OF_ILLEGAL_2CH_VARIABLES() {
    ST(544);
    ST(545);
    VARIABLE_NAMES_MAX_COUNT = VARIABLE_CAPACITY;
    ST(546);
    VARIABLE_NAMES_START = 1;
    ST(547);
    VARIABLE_NAMES_COUNT = 0;
    ST(548);
    VARIABLE_NAMES_NAME = 1;
    ST(549);
    VARIABLE_NAMES_2CH = 2;
    ST(550);
    ST(551);
    HIGH_2CH_VARIABLE = 'A';
    ST(552);
    LOW_2CH_VARIABLE = 'A';
    ST(553);
    ST(554);
    PASS = 2;
    ST(555);
    LINE_NUMBER = 1;
    ST(556);
    ST(557);
    if (quiet != 1) console().write(" ---------PASS 2 STARTING------\n");
    ST(558);
    ST(559);
    ST(560);
    ST(561);
    parse(arg_count, arg_vector);
    xref_pass2_begins();
    rewind_source(); // the reader starts afresh at the first line
    ST(562);
    ST(563);
    return Point::NEXT_LINE;
}

Point ALL_DONE() {
    xref_print();
    ST(631);
    ST(632);
    ST(634);
    ST(635);
    if (quiet != 1)
        console().printf("Errs %lld, Warns %lld. Lines %lld, Labels %d, Vars %d", ERRORS, WARNINGS, LINE_COUNT,
                         LINE_LABEL_COUNT, VARIABLE_NAMES_COUNT);
    ST(636);
    close_source();
    ST(637); // the output is finished with every other file, at the end of the run
    ST(638);
    ST(639);
    ST(640);
    ST(641);
    run_status = ERRORS > 0 ? 1 : 0;
    return Point::DONE;
}

void reset_line_loop() {
    PASS = 1;
    LINE_NUMBER = 1;
    LINE_COUNT = ERRORS = WARNINGS = I_EOF = I_LINE_LENGTH = 0;
    IN_LINE_S.clear();
    OUTPUT_STRING_S.clear();
    DEF_CONSTANT = DATA_LINE = FALSE;
    VLSTRING_COUNT = 0;
    run_status = 0;
    number_too_large_said = false;
}

} // namespace vpx
