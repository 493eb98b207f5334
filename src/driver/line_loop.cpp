// The two passes. A run without a control line goes through run_passes, the
// pipeline in plain code: pass 1 (every line counted, every label entered),
// the keyword tables, pass 2 (every line translated by the line translator
// and written), the summary. The statement machine's points of the line
// loop (NEXT_LINE, the end of every line, the end of each pass, the pass
// change and ALL_DONE) do the same statement by statement, for the trace.
// Both write a line through write_translation: a line longer than the CoCo
// takes is packed first, and under -p every line is packed and kept, and the
// program written joined at the end of pass 2 (pack/program.cpp).
#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/driver.hpp"
#include "io/files.hpp"
#include "core/messages.hpp"
#include "core/points.hpp"
#include "io/reader.hpp"
#include "io/console.hpp"
#include "basic/program.hpp"
#include "pack/program.hpp"
#include "trace/frames.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"
#include "tables/tables.hpp"
#include "translate/translate.hpp"
#include "xref/xref.hpp"

namespace vpx {

namespace {
// In pass 1 with nothing listed, a code line, a comment line or a blank
// line only counts, and a label line whose label is new and draws no
// message only makes the label's row (pass_label_line): such lines are
// passed over in the reader's buffer at once.
void pass_counting_lines() {
    if (run.OUTPUT_LISTING == TRUE) return;
    LinePeek peek;
    // The line past the most a source may have is read in full, which stops there.
    while (run.LINE_NUMBER < max_lines) {
        // The lines that only count, all at once; then the next one, a label
        // line or one that goes the whole way, by a look at it.
        run.LINE_NUMBER += pass_plain_lines(max_lines - run.LINE_NUMBER).count;
        if (run.LINE_NUMBER >= max_lines || !peek_line(peek)) break;
        const char first = peek.first;
        if (peek.text_length > LINE_LIMIT) break;
        if (peek.text_length > 0 && first != ' ' && first != '\t' && first != '\'' &&
            !pass_label_line(peek))
            break;
        if (peek.text_length == 0 || first == ' ' || first == '\t' || first == '\'') pass_line(peek);
        ++run.LINE_NUMBER;
    }
}

// The CoCo enters an ASCII program line by line as if it were typed, and a
// line number with nothing after it deletes that line instead of making it:
// a line that holds nothing after its number but blanks (a label alone, a
// control line, a line whose words all vanished) is written as the number,
// a blank and REM, so that a jump to it finds it; a source line of blanks and
// TABs only is left out (an empty view). A text that begins with a digit
// gets a blank after the number, which would else run into it (line 11 with
// "18 ..." is not line 1118). `room` holds the text when it is changed.
bool blanks_only(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && c != '\t') return false;
    return true;
}

[[gnu::noinline, gnu::cold]] std::string_view blank_after_number(std::string_view text, std::size_t number) {
    static char room[STRING_LIMIT + 2];
    std::memcpy(room, text.data(), number);
    room[number] = ' ';
    std::memcpy(room + number + 1, text.data() + number, text.size() - number);
    return {room, text.size() + 1};
}

std::string_view written_line(std::string_view text, char* room) {
    const std::size_t number = static_cast<std::size_t>(tables.LN__S.len);
    if (text.size() > number && text[number] >= '0' && text[number] <= '9') [[unlikely]]
        return blank_after_number(text, number);
    // The text is the number and what follows it, which begins with no digit:
    // it holds nothing after the number when it ends in blanks there.
    // Read from the end: most lines end in a character that is no blank.
    std::size_t end = text.size(); // the text without its last blanks
    while (end > number && text[end - 1] == ' ') --end;
    if (end != number) [[likely]] return text;
    if (blanks_only(line.IN_LINE_S.view())) return {};
    std::memcpy(room, text.data(), number);
    std::memcpy(room + number, " REM", 4);
    return {room, number + 4};
}
// The CoCo's own limits on a written line: its input buffer takes 249
// characters of a line (COCO_LINE_LIMIT), and its highest line number is 63999.
constexpr long long COCO_HIGHEST_LINE = 63999;
bool number_too_large_said = false;

[[gnu::noinline, gnu::cold]] void coco_limits(std::size_t length) {
    if (length > COCO_LINE_LIMIT) {
        report(Message::LINE_TOO_LONG_FOR_COCO, {length, COCO_LINE_LIMIT});
    }
    if (run.LINE_NUMBER > COCO_HIGHEST_LINE && !number_too_large_said) {
        number_too_large_said = true;
        report(Message::LINE_NUMBER_TOO_LARGE, {COCO_HIGHEST_LINE});
    }
}
// A line that COLUMN_ONE takes for a comment: its first character starts no
// code, label or directive line.
bool is_comment_line(std::string_view text) {
    const int first = text.empty() ? -1 : code_of(text[0]);
    return first != ASC_BLANK && first != '\t' && first != ASC_POUND && !is_upper(first) && !is_lower(first) &&
           !is_digit(first) && first != ASC_UNDERSCORE;
}

PackSwitches pack_switches() { return {static_cast<CocoBasic>(options.target), options.pack}; }

// A written line longer than the CoCo takes, packed: its number, the blank
// after it, and its statements without the blanks the CoCo does not need.
[[gnu::noinline, gnu::cold]] std::string_view packed_long_line(std::string_view text) {
    static char room[STRING_CAPACITY + 2];
    const std::size_t number = static_cast<std::size_t>(tables.LN__S.len);
    std::string_view body = text.substr(number);
    const std::size_t blanks = std::min(body.find_first_not_of(' '), body.size());
    body.remove_prefix(blanks);
    std::memcpy(room, text.data(), number);
    std::size_t at = number;
    if (blanks > 0) room[at++] = ' ';
    PackFacts facts;
    at += pack_statements(body, room + at, pack_switches(), facts);
    line_packed_to_load({room, at}, text);
    return {room, at};
}

// -p: the whole program, its lines kept as they are packed and written
// joined at the end of pass 2.
PackedProgram packed_program;

// The crunched size of a line's statements as the run would put them on a
// disk or a tape without -p: the line with its comment (kept in the output
// buffer past the packed line), as translated (a long line is packed only
// for LOAD), and REM where nothing is left after the number.
[[gnu::noinline]] std::size_t unpacked_size_slow() {
    const StrVal& out = line.OUTPUT_STRING_S;
    const std::size_t number = static_cast<std::size_t>(tables.LN__S.len);
    std::string_view body(out.buf + number, static_cast<std::size_t>(translation.unpacked_length) - number);
    body.remove_prefix(std::min(body.find_first_not_of(' '), body.size()));
    if (body.empty()) return 1; // REM
    // Room for the crunch, which may take twice the text's bytes (a byte over 127 can crunch to two).
    static unsigned char room[2 * STRING_CAPACITY + 2];
    return static_cast<std::size_t>(crunch_into(body, room, static_cast<CocoBasic>(options.target)) - room);
}

std::size_t unpacked_size(const PackFacts& facts, bool empty) {
    // Most lines: no comment left out.
    if (translation.unpacked_length == 0) return empty ? 1 : facts.crunched_before;
    return unpacked_size_slow();
}

// -p: room for the program's lines, which pass 1 counted, and their
// statements, which take no more than the source.
void reserve_for_packing() {
    std::size_t passed = 0, size = 0;
    reader_progress(passed, size);
    reserve_packed_program(packed_program, static_cast<std::size_t>(run.LINE_COUNT), size + 64);
}

// OUTPUT_LINE's work under -p: the line's statements packed and kept (a
// line of blanks is not); the CoCo's limits checked on the packed line.
[[gnu::noinline]] void keep_translation() {
    const std::string_view text = line.OUTPUT_STRING_S.view();
    const std::size_t number = static_cast<std::size_t>(tables.LN__S.len);
    std::string_view body = text.substr(number);
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1); // most lines: one blank
    if (body.empty() && blanks_only(line.IN_LINE_S.view())) return; // a line of blanks
    PackFacts facts;
    char* const room = room_for_statements(packed_program, body.size());
    const std::size_t size = pack_statements(body, room, pack_switches(), facts, &packed_program.targets);
    const std::size_t unpacked = unpacked_size(facts, body.empty());
    line_written(run.LINE_NUMBER);
    const std::size_t length = number + 1 + size;
    if (length > COCO_LINE_LIMIT || run.LINE_NUMBER > COCO_HIGHEST_LINE) [[unlikely]] coco_limits(length);
    keep_packed_line(packed_program, static_cast<unsigned long long>(run.LINE_NUMBER), {room, size}, facts, unpacked);
}

// At the end of pass 2 under -p: the program joined and written, and the
// console told what packing saved.
void write_packed_lines() {
    write_packed_program(
        packed_program,
        [](std::string_view text, void*) {
            file_o().write_line(text);
            if (trace.literal_path) output_hook(text);
        },
        nullptr);
    // Written once: a stop after this writes nothing more.
    packed_program.lines.clear();
    packed_program.texts_size = 0;
}

void say_what_packing_saved() {
    if (options.quiet == 1) return;
    const PackedProgram& p = packed_program;
    const unsigned long long saved = p.bytes_unpacked > p.bytes_packed ? p.bytes_unpacked - p.bytes_packed : 0;
    console().printf("Packed: %s %s saved, %s %s joined\n", with_commas(saved).c_str(), saved == 1 ? "byte" : "bytes",
                     with_commas(p.joined).c_str(), p.joined == 1 ? "line" : "lines");
}

// OUTPUT_LINE's work in pass 2 for a line that is no definition: the
// translation written (unless it is blanks only) and checked against the
// CoCo's limits; a line too long for the CoCo is packed first.
void write_translation() {
    if (options.pack) [[unlikely]] {
        keep_translation();
        return;
    }
    // An output line is made of the line's own characters and the tables'
    // texts, none of which holds a line feed.
    char bare[32];
    std::string_view text = written_line(line.OUTPUT_STRING_S.view(), bare);
    if (text.empty()) [[unlikely]] return; // a line of blanks
    if (text.size() > COCO_LINE_LIMIT) [[unlikely]] text = packed_long_line(text);
    file_o().write_line(text);
    line_written(run.LINE_NUMBER);
    if (trace.literal_path) output_hook(text);
    if (text.size() > COCO_LINE_LIMIT || run.LINE_NUMBER > COCO_HIGHEST_LINE) [[unlikely]] coco_limits(text.size());
}

// In pass 2 on the fast path, a code line (a blank or a TAB first) that lies
// whole in the reader's buffer is taken from there and translated at once
// by the line translator, from the character after the first, then written
// (unless a REM leaves it out) and counted, until a line of another kind.
void translate_code_lines() {
    long length;
    while (const char* const text = take_code_line(length)) {
        // NEXT_LINE: the line read, its state set afresh.
        std::memcpy(line.IN_LINE_S.buf, text, static_cast<std::size_t>(length));
        line.IN_LINE_S.len = static_cast<int>(length);
        line.IN_LINE_S.buf[length] = '\0'; // the end mark the scanners' step reads
        line_begins();
        scan_begin_line();
        run.I_EOF = 0;
        run.I_LINE_LENGTH = static_cast<int>(length);
        // PARSE_LINE, after COLUMN_ONE's read of the first character (a TAB
        // is read as a blank), which keeps the tilde before it.
        output_line_begins();
        const Cursor first{line.IN_LINE_S.buf, static_cast<int>(length), 1, ASC_BLANK, ASC_TILDE};
        if (translate_line(first)) write_translation();
        ++run.LINE_NUMBER; // PASS2_CONTINUE
    }
}
} // namespace

namespace {
// The steps of the pipeline that the statement machine's points take too.
void end_of_pass();
void begin_pass_two();
void summary();
} // namespace

void input(StrVal& into) { input(into.buf, into.len); }

Point NEXT_LINE() {
    ST(260);
    input(line.IN_LINE_S);
    line.IN_LINE_S.buf[line.IN_LINE_S.len] = '\0'; // the end mark the scanners' step reads
    if (run.PASS == 1 && eof == 0 && run.LINE_NUMBER > max_lines) [[unlikely]] report_stop(Message::TOO_MANY_LINES);
    if (run.PASS == 1 && input_length > LINE_LIMIT && !is_comment_line(line.IN_LINE_S.view()))
        report(Message::LINE_TOO_LONG, {input_length, LINE_LIMIT});
    // The line's state set afresh (statements 262 to 266).
    for (int s = 261; s <= 266; ++s) ST(s);
    scan_begin_line();
    line_begins();
    ST(268);
    ST(269);
    if (trace.literal_path) read_hook(line.IN_LINE_S, run.LINE_NUMBER, run.PASS);
    run.I_EOF = eof ? -1 : 0;
    ST(270);
    ST(271);
    if (run.I_EOF == -1) return Point::I_FILE_END;
    ST(272);
    run.I_LINE_LENGTH = len(line.IN_LINE_S);
    ST(273);
    if (run.I_LINE_LENGTH == 0) return Point::BLANK_LINE;
    ST(274);
    ST(281);
    return Point::COLUMN_ONE;
}

Point OUTPUT_LINE() {
    ST(503);
    if (run.PASS == 1 && run.OUTPUT_LISTING == TRUE) {
        console().printf("%lld ", run.LINE_NUMBER);
        console().write(line.IN_LINE_S.view());
        console().put('\n');
    }
    ST(504);
    ST(505);
    if (line.DEF_CONSTANT == TRUE) {
        if (run.PASS == 2) define_constant();
        return Point::PASS2_CONTINUE;
    }
    ST(506);
    ST(507);
    if (run.PASS == 2) write_translation();
    ST(508);
    return Point::PASS2_CONTINUE;
}

Point PASS2_CONTINUE() {
    ST(509);
    ++run.LINE_NUMBER;
    ST(510);
    return Point::NEXT_LINE;
}

Point I_FILE_END() {
    ST(512);
    ST(513);
    end_of_pass();
    ST(514);
    ST(515);
    ST(516);
    if (run.PASS == 2) return Point::ALL_DONE;
    ST(518);
    ST(519);
    ST(520);
    ST(521);
    return Point::LOAD_KEYWORDS;
}

Point END_OF_ILLEGAL_2CH_VARIABLES() {
    // The variable table set afresh (statements 545 to 552), the pass and
    // the line, the switches and the source again (to 561).
    for (int s = 544; s <= 561; ++s) ST(s);
    begin_pass_two();
    ST(562);
    ST(563);
    return Point::NEXT_LINE;
}

Point ALL_DONE() {
    summary();
    for (int s = 631; s <= 632; ++s) ST(s);
    for (int s = 634; s <= 641; ++s) ST(s);
    return Point::DONE;
}

namespace {
// NEXT_LINE's work: the next line read and its state set afresh, false at
// the source's end.
bool read_line() {
    input(line.IN_LINE_S);
    line.IN_LINE_S.buf[line.IN_LINE_S.len] = '\0'; // the end mark the scanners' step reads
    if (run.PASS == 1 && eof == 0 && run.LINE_NUMBER > max_lines) [[unlikely]] report_stop(Message::TOO_MANY_LINES);
    if (run.PASS == 1 && input_length > LINE_LIMIT && !is_comment_line(line.IN_LINE_S.view()))
        report(Message::LINE_TOO_LONG, {input_length, LINE_LIMIT});
    line_begins();
    scan_begin_line();
    run.I_EOF = eof ? -1 : 0;
    if (run.I_EOF == -1) return false;
    run.I_LINE_LENGTH = len(line.IN_LINE_S);
    return true;
}

// COLUMN_ONE's read of the line's first character (a TAB is read as a
// blank, a control code is reported), which keeps the tilde before it.
Cursor first_character() {
    Cursor c{line.IN_LINE_S.buf, run.I_LINE_LENGTH, 0, 0, ASC_TILDE};
    advance(c);
    return c;
}

// Pass 1's work on a line: a label entered in the label table, the
// directives of a "#" line taken, the line listed with -l.
void count_line() {
    if (run.I_LINE_LENGTH > 0) {
        Cursor c = first_character();
        switch (line_kind(c.ch)) {
        case LineKind::DIRECTIVE: take_directives(line.IN_LINE_S.view()); break;
        case LineKind::LABEL: take_label(c); break;
        case LineKind::COMMENT: comment_line(line.IN_LINE_S.view()); break;
        case LineKind::CODE: break;
        }
    }
    if (run.OUTPUT_LISTING == TRUE) {
        console().printf("%lld ", run.LINE_NUMBER);
        console().write(line.IN_LINE_S.view());
        console().put('\n');
    }
}

// Pass 2's work on a line: a code line, a label's line and a definition
// translated, and written or the constant defined; a comment, a blank line
// and the other directive lines write nothing.
void translate_whole_line() {
    if (run.I_LINE_LENGTH == 0) return;
    Cursor c = first_character();
    switch (line_kind(c.ch)) {
    case LineKind::DIRECTIVE:
        if (!take_directives(line.IN_LINE_S.view())) return;
        break;
    case LineKind::LABEL: take_label(c); break;
    case LineKind::CODE: break;
    case LineKind::COMMENT: return;
    }
    output_line_begins();
    if (!translate_line(c)) return; // a REM with only blanks before it
    if (line.DEF_CONSTANT == TRUE) define_constant();
    else write_translation();
}

// The end of a pass (I_FILE_END's work): the lines counted; pass 2 checks
// the source and its jumps to line numbers.
void end_of_pass() {
    run.LINE_COUNT = run.LINE_NUMBER - 1;
    if (run.PASS == 2) {
        check_source_at_end();
        jumps_pass2_ends();
        if (options.pack) write_packed_lines();
    }
    if (options.quiet != 1) console().printf("Pass %d; %lld lines\n", run.PASS, run.LINE_COUNT);
    if (run.PASS == 2 && options.pack) say_what_packing_saved();
}

// Between the passes (END_OF_ILLEGAL_2CH_VARIABLES's work): the variable
// table set afresh, the switches of the command line again, the source
// read again from its first line.
void begin_pass_two() {
    tables_begin_pass2();
    run.PASS = 2;
    run.LINE_NUMBER = 1;
    if (options.quiet != 1) console().write(" ---------PASS 2 STARTING------\n");
    switches_from_command_line();
    xref_pass2_begins();
    jumps_pass2_begins(run.LINE_COUNT);
    rewind_source(); // the reader starts afresh at the first line
    if (options.pack) reserve_for_packing();
}

// The summary (ALL_DONE's work): the cross-reference, the counts, the status.
void summary() {
    xref_print();
    if (options.quiet != 1)
        console().printf("Errs %lld, Warns %lld. Lines %lld, Labels %d, Vars %d\n", run.ERRORS, run.WARNINGS, run.LINE_COUNT,
                         tables.LINE_LABEL_COUNT, tables.VARIABLE_NAMES_COUNT);
    close_source();
    run.status = run.ERRORS > 0 || (options.strict && run.WARNINGS > 0) ? 1 : 0;
}
} // namespace

void run_passes() {
    // Pass 1: every line counted, every label entered.
    for (;;) {
        pass_counting_lines();
        if (!read_line()) break;
        count_line();
        ++run.LINE_NUMBER;
    }
    end_of_pass();
    // The keyword tables and the reserved pairs, between the passes.
    load_keyword_tables();
    begin_pass_two();
    // Pass 2: every line translated and written.
    for (;;) {
        translate_code_lines();
        if (!read_line()) break;
        translate_whole_line();
        ++run.LINE_NUMBER;
    }
    end_of_pass();
    summary();
}

void packed_lines_at_a_stop() {
    if (options.pack && run.PASS == 2) write_packed_lines();
}

void reset_line_loop() {
    run = {};
    line = {};
    number_too_large_said = false;
    packed_program = {};
}

} // namespace vpx
