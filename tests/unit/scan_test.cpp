// Scanning the current line: the character reader, the word scanner, the
// number test, and the directive search `instr`.
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "trace/frames.hpp"
#include "translate/translate.hpp"
#include "unit_support.hpp"

namespace {

using vpx_test::str;
using vpx_test::value_of;

class CharacterReader : public vpx_test::VpxTest {};

TEST_F(CharacterReader, BlankLetterTabLetterGivesTheCodesAndTheCharacterBefore) {
    set_line(" A\tB");
    struct Step {
        int ch;
        const char* ch_s;
        int last;
    };
    const std::vector<Step> steps = {
        {32, " ", 126}, {65, "A", 32}, {32, " ", 65}, {66, "B", 32},
        {-1, "~", 32},  {-1, "~", 32}, // past the end: nothing changes but the position
    };
    vpx::scan.IN_LINE_CH = 77; // whatever the previous line left current
    int position = 0;
    for (const Step& s : steps) {
        ++position;
        SCOPED_TRACE("call " + std::to_string(position));
        if (position == 1) read_first();
        else read_next();
        EXPECT_EQ(vpx::scan.IN_LINE_CH, s.ch);
        EXPECT_EQ(str(vpx::scan.IN_LINE_CH_S), s.ch_s);
        EXPECT_EQ(vpx::scan.LAST_CH, s.last);
        EXPECT_EQ(vpx::scan.IN_LINE_CHAR_COUNTER, position);
        EXPECT_EQ(vpx::frame_depth(), 0);
    }
    EXPECT_EQ(str(vpx::line.IN_LINE_S), " A\tB"); // the line keeps its TAB
    EXPECT_EQ(console_text(), "");           // a TAB is no control character
}

TEST_F(CharacterReader, OneCharacterLineKeepsTheTildeAsTheCharacterBefore) {
    set_line("Q");
    read_first();
    EXPECT_EQ(vpx::scan.IN_LINE_CH, 'Q');
    EXPECT_EQ(vpx::scan.LAST_CH, 126);
    read_next();
    EXPECT_EQ(vpx::scan.IN_LINE_CH, -1);
    EXPECT_EQ(str(vpx::scan.IN_LINE_CH_S), "~");
    EXPECT_EQ(vpx::scan.LAST_CH, 126);
}

TEST_F(CharacterReader, ControlCharactersAreReportedAndStayCurrent) {
    struct Case {
        int line_number;
        std::string line;
        int position;
        int code;
    };
    const std::vector<Case> cases = {
        {5, "ABCDEFGHIJK\xE9Z", 12, -23},
        {7, "\x01" "A", 1, 1},
        {2, "AB\r", 3, 13},
        {3, "X\xFF", 2, -1}, // the code of the end of the line, but the byte stays current
        {4, "\x80", 1, -128},
        {9, "\t\x1F", 2, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line_number));
        const std::string before = console_text();
        vpx::run.LINE_NUMBER = c.line_number;
        set_line(c.line);
        go_to(c.position - 1 > 0 ? c.position - 1 : 1);
        if (c.position > 1) {
            EXPECT_EQ(console_text(), before); // nothing before the character
        }
        go_to(c.position);
        EXPECT_EQ(vpx::scan.IN_LINE_CH, c.code);
        EXPECT_EQ(str(vpx::scan.IN_LINE_CH_S), c.line.substr(static_cast<std::size_t>(c.position - 1), 1));
        EXPECT_EQ(console_text().substr(before.size()),
                  std::to_string(c.line_number) + " " + c.line + "\n" + std::to_string(c.line_number) + " " +
                      std::to_string(c.code) + " at " + std::to_string(c.position) + "\n");
    }
    // The worked example, written out.
    vpx::reset_all();
    const std::string before = console_text();
    vpx::run.LINE_NUMBER = 5;
    set_line("10 PRINT X:\xE9");
    go_to(12);
    EXPECT_EQ(console_text().substr(before.size()), "5 10 PRINT X:\xE9\n5 -23 at 12\n");
}

class Words : public vpx_test::VpxTest {
protected:
    // The word starting at `start`, scanned as statement 360 does.
    void scan(const std::string& line, int start) {
        set_line(line);
        go_to(start);
        vpx::gosub(22, vpx::GET_VLSTRING);
    }
};

TEST_F(Words, WordScannerLeavesTheWordTheLookAheadAndTheCharacterBefore) {
    struct Case {
        std::string line;
        int start;
        const char* word;
        int ch;
        std::string ch_s;
        int last;
    };
    const std::vector<Case> cases = {
        {"Count_1 = 5", 1, "COUNT_1", ' ', " ", '1'},
        {"count_1 = 5", 1, "COUNT_1", ' ', " ", '1'},
        {"name$;", 1, "NAME$", ';', ";", 36},
        {"A$B", 1, "A$", 'B', "B", 36},
        {"TOTAL", 1, "TOTAL", -1, "~", 'A'},
        {" X", 2, "X", -1, "~", 32},
        {"abc.def", 1, "ABC", '.', ".", 'C'},
        // a one-character word: its own code as it stands in the line
        {"x=1", 1, "X", '=', "=", 'x'},
        {"Q", 1, "Q", -1, "~", 126},
        // at the end of the line: the character before the last, as stored
        {"abc", 1, "ABC", -1, "~", 'B'},
        {"AB$", 1, "AB$", -1, "~", 36},
        {"abc$", 1, "ABC$", -1, "~", 36},
        {"A$$", 1, "A$", '$', "$", 36},
        {"A~B c", 1, "A~B", ' ', " ", 'B'},
        {"GOTO LOOP_2~X", 6, "LOOP_2~X", -1, "~", '~'},
        {"AB\tC", 1, "AB", ' ', " ", 'B'},
        {"AB\xE9Z", 1, "AB", -23, "\xE9", 'B'},
        {"PRINT Print print", 7, "PRINT", ' ', " ", 'T'},
        {"PRINT Print print", 13, "PRINT", -1, "~", 'N'},
        {"1E5+2", 1, "1E5", '+', "+", '5'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.line + "\" from " + std::to_string(c.start));
        scan(c.line, c.start);
        EXPECT_EQ(str(vpx::scan.VLSTRING_S), c.word);
        EXPECT_EQ(vpx::scan.IN_LINE_CH, c.ch);
        EXPECT_EQ(str(vpx::scan.IN_LINE_CH_S), c.ch_s);
        EXPECT_EQ(vpx::scan.LAST_CH, c.last);
        EXPECT_EQ(vpx::frame_depth(), 0);
        EXPECT_EQ(vpx::frame_slot(1).resume, 22);
    }
}

TEST_F(Words, AOneCharacterWordRightAfterADollarKeepsTheDollarAsCharacterBefore) {
    scan("A$B", 1);
    EXPECT_EQ(str(vpx::scan.VLSTRING_S), "A$");
    vpx::gosub(22, vpx::GET_VLSTRING);
    EXPECT_EQ(str(vpx::scan.VLSTRING_S), "B");
    EXPECT_EQ(vpx::scan.IN_LINE_CH, -1);
    EXPECT_EQ(str(vpx::scan.IN_LINE_CH_S), "~");
    EXPECT_EQ(vpx::scan.LAST_CH, 36);
}

TEST_F(Words, NumberTestAcceptsDigitsAndTheLetterE) {
    struct Case {
        const char* line;
        const char* word;
        int is_number;
    };
    const std::vector<Case> cases = {
        {"0", "0", 1},       {"123", "123", 1},   {"E", "E", 1},       {"e", "E", 1},
        {"EE", "EE", 1},     {"1E5", "1E5", 1},   {"1e5", "1E5", 1},   {"E12", "E12", 1},
        {"e12", "E12", 1},   {"1.5", "1", 1},     {"1E+5", "1E", 1},   {"1E5A", "1E5A", 0},
        {"2_", "2_", 0},     {"1$", "1$", 0},     {"A", "A", 0},       {"X1", "X1", 0},
        {"12~", "12~", 0},   {"E$", "E$", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        scan(c.line, 1);
        EXPECT_EQ(str(vpx::scan.VLSTRING_S), c.word);
        const int ch = vpx::scan.IN_LINE_CH, last = vpx::scan.LAST_CH, at = vpx::scan.IN_LINE_CHAR_COUNTER;
        vpx::scan.IS_NUMBER = 7;
        vpx::gosub(23, vpx::CHECK_IF_NUMBER);
        EXPECT_EQ(vpx::scan.IS_NUMBER, c.is_number);
        EXPECT_EQ(vpx::frame_depth(), 0);
        EXPECT_EQ(vpx::frame_slot(1).resume, 23);
        // The character state is not touched.
        EXPECT_EQ(vpx::scan.IN_LINE_CH, ch);
        EXPECT_EQ(vpx::scan.LAST_CH, last);
        EXPECT_EQ(vpx::scan.IN_LINE_CHAR_COUNTER, at);
    }
}

TEST_F(Words, NumberTestAlsoTakesPointAndSignsThatNoWordHolds) {
    struct Case {
        const char* word;
        int is_number;
    };
    const std::vector<Case> cases = {
        {"1.5", 1}, {"-1", 1}, {"+", 1}, {"1E+5", 1}, {"2.5e-3", 1}, {"1,5", 0}, {"1 5", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        vpx::scan.VLSTRING_S = value_of(c.word);
        vpx::gosub(23, vpx::CHECK_IF_NUMBER);
        EXPECT_EQ(vpx::scan.IS_NUMBER, c.is_number);
        EXPECT_EQ(vpx::frame_depth(), 0);
    }
}

class DirectiveSearch : public vpx_test::VpxTest {};

TEST_F(DirectiveSearch, InstrLooksFromTheSecondCharacterAndFindsTheRightmost) {
    struct Case {
        const char* text;
        const char* word;
        int result;
    };
    const std::vector<Case> cases = {
        {"#LIST_ON", "LIST_ON", 1},
        {"LIST_ON", "LIST_ON", 0},            // position 1 is never examined
        {"#LIST_O", "LIST_ON", 0},            // too short
        {"#", "LIST_ON", 0},
        {"", "LIST_ON", 0},
        {"#LIST_ON LIST_ON", "LIST_ON", 9},   // the rightmost occurrence
        {"LIST_ONLIST_ON", "LIST_ON", 7},
        {"#XLIST_ONX", "LIST_ON", 2},
        {"#list_on", "LIST_ON", 0},           // case matters
        {"#CONSTANTS", "CONSTANT", 1},
        {"# CONSTANT MAX = 10", "CONSTANT", 2},
        {"#LIST_OFF", "LIST_ON", 0},
        {"#LIST_OFF", "LIST_OFF", 1},
        {"ABC", "BC", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("instr(\"") + c.text + "\", \"" + c.word + "\")");
        EXPECT_EQ(vpx::instr(c.text, c.word), c.result);
    }
}

} // namespace
