// The statement table: which numbers are in use, their kinds, the labels at
// their numbers and the texts the trace writes for them.
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "trace/statements.hpp"
#include "unit_support.hpp"

namespace {

using vpx::StatementKind;

// "85, 87, 89-100, ..." as a set of numbers.
std::set<int> numbers_of(const std::string& list) {
    std::set<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto dash = item.find('-');
        const int from = std::stoi(item.substr(0, dash));
        const int to = dash == std::string::npos ? from : std::stoi(item.substr(dash + 1));
        for (int n = from; n <= to; ++n) out.insert(n);
    }
    return out;
}

const std::set<int>& used_numbers() {
    static const std::set<int> s = numbers_of(
        "85, 87, 89-100, 102-104, 106-112, 114-122, 124, 126-132, 134-135, 141-153, 155-164, 166-174, "
        "176-189, 191-193, 198-202, 204-207, 210, 213, 215-232, 236-247, 249-251, 254, 260-266, 268-274, "
        "281-292, 294-301, 303-304, 306, 308-329, 331-333, 335-387, 390-397, "
        "399, 401-408, 410-415, 418-419, 421, 423-424, 426-435, 438-439, 441-442, 444-445, 447-453, "
        "457-479, 481-482, 484-493, 495-496, 498-500, 502-510, 512-516, 518-531, 533-542, "
        "544-563, 566-614, 616, 618-628, 631-632, 634-641, 650-662, 663-671");
    return s;
}

const std::set<int>& empty_numbers() {
    static const std::set<int> s = numbers_of(
        "85, 91, 97, 144, 151, 169, 174, 176, 179, 182, 184, 187, 189, 191, 219, 223, 227, 231, 239, 242, "
        "246, 261, 270, 274, 281, 286, 291, 296, 299, 301, 303, 310, 315, 317, 321, 324, 340, 348, 350, "
        "353, 355, 361, 364, 368, 372, 376, 380, 391, 407, 429, 433, 451, 463, 466, 472, 474, 479, 486, "
        "489, 502, 504, 506, 508, 515, 518, 521, 526, 537, 550, 553, 560, 562, 571, 574, 577, 579, 586, "
        "588, 590, 592, 594, 601, 604, 640");
    return s;
}

const std::map<int, std::string>& labels() {
    static const std::map<int, std::string> m = {
        {89, "GET_IN_LINE_CHAR"},
        {102, "SUBSTUTE_SPACE_FOR_TAB"},
        {106, "END_IN_LINE"},
        {110, "HIGH_BYTE_IN_QSTRING"},
        {114, "GET_VLSTRING"},
        {115, "NEXT_VLSTRING_CH"},
        {126, "VLSTRING_ADD_LOWER_ALPHA"},
        {128, "VLSTRING_ADD_UPPER_ALPHA"},
        {129, "VLSTRING_ADD_NUMBER"},
        {130, "VLSTRING_ADD_SPECIAL"},
        {131, "VLSTRING_ADD_DOLLAR"},
        {141, "GET_QSTRING"},
        {143, "MORE_QSTRING"},
        {150, "SKIP_VARIABLE"},
        {155, "GET_QSTRING_VARIABLE"},
        {162, "NO_QSVARIABLE"},
        {166, "GET_QSTRING_VAR"},
        {188, "HAVE_QSTRING_VARIABLE"},
        {198, "ADD_QSTRING_CONSTANT"},
        {204, "NOT_QSTRING_VAR"},
        {215, "BAD_QSTRING"},
        {218, "GET_NEW_2CH_VARIABLE"},
        {228, "CHECK_NEW_2CH_VARIABLE"},
        {236, "CHECK_IF_NUMBER"},
        {249, "MORE_NUMBERS"},
        {254, "PREPARE_LINE_NUMBER"},
        {260, "NEXT_LINE"},
        {282, "COLUMN_ONE"},
        {292, "COMMENT"},
        {294, "VOLPEX_COMMAND"},
        {304, "BLANK_LINE"},
        {306, "NO_LINE_LABLE"},
        {308, "LINE_LABEL"},
        {316, "LINE_LABEL_GOOD"},
        {331, "DUP_LINE_LABEL"},
        {335, "PARSE_LINE"},
        {341, "PARSE_CONTINUE"},
        {356, "PARSE_GET_NEXT_CH"},
        {359, "LABEL_OR_VARIABLE"},
        {390, "GET_NEW_2CH"},
        {399, "HAVE_KEYWORD"},
        {406, "HAVE_DATA_LINE"},
        {411, "HAVE_APOSTROPHE"},
        {413, "HAVE_REM"},
        {418, "HAVE_LET"},
        {421, "HAVE_LINE_LABEL"},
        {426, "HAVE_NUMBER"},
        {438, "ADD_NUMBER"},
        {441, "HAVE_VARIABLE"},
        {447, "HAVE_QUOTED_STRING"},
        {457, "ADD_QUOTED"},
        {459, "HO_UPPER_LETTER"},
        {462, "HEX_OR_OCTAL"},
        {473, "MORE_HEX_OR_OCTAL"},
        {484, "HOSTRING_ADD_LOWER_HEX"},
        {487, "HOSTRING_ADD_UPPER_HEX"},
        {495, "HOSTRING_ADD_OCTAL"},
        {498, "BAD_HEX_OR_OCTAL"},
        {503, "OUTPUT_LINE"},
        {509, "PASS2_CONTINUE"},
        {512, "I_FILE_END"},
        {522, "LOAD_KEYWORDS"},
        {527, "LOOP_KEYWORDS"},
        {533, "END_OF_KEYWORDS"},
        {538, "LOOP_ILLEGAL_2CH_VARIABLES"},
        {544, "END_OF_ILLEGAL_2CH_VARIABLES"},
        {566, "VPX_START"},
        {607, "DATA_ITEM"},
        {613, "ADD_DATA_ITEM"},
        {616, "DATA_CHARACTER"},
        {621, "GLUED_FN"},
        {628, "ADD_FN_NAME"},
        {631, "ALL_DONE"},
        {651, "QSTRING_EQUALS"},
        {661, "QSTRING_EQUALS_AS_WRITTEN"},
        {663, "GET_DIGIT_2CH_VARIABLE"},
    };
    return m;
}

class StatementTable : public vpx_test::VpxTest {};

TEST_F(StatementTable, HoldsExactlyTheNumbersInUseInAscendingOrder) {
    ASSERT_EQ(used_numbers().size(), 494u);
    ASSERT_EQ(vpx::STATEMENT_COUNT, 494);
    std::vector<int> listed;
    for (int i = 0; i < vpx::STATEMENT_COUNT; ++i) listed.push_back(vpx::STATEMENTS[i].number);
    EXPECT_EQ(listed, std::vector<int>(used_numbers().begin(), used_numbers().end()));
    EXPECT_EQ(vpx::FIRST_STATEMENT, 85);
    EXPECT_EQ(vpx::LAST_STATEMENT, 671);
    for (int n = -1; n <= 700; ++n) {
        const vpx::Statement& s = vpx::statement(n);
        if (used_numbers().count(n)) {
            EXPECT_EQ(s.number, n);
            EXPECT_NE(s.kind, StatementKind::UNUSED) << n;
        } else {
            EXPECT_EQ(s.kind, StatementKind::UNUSED) << n;
        }
    }
}

TEST_F(StatementTable, KindsAndLabelsAreAsListed) {
    ASSERT_EQ(empty_numbers().size(), 84u);
    ASSERT_EQ(labels().size(), 76u);
    int labelled = 0, empty = 0, plain = 0;
    for (int n : used_numbers()) {
        SCOPED_TRACE("statement " + std::to_string(n));
        const vpx::Statement& s = vpx::statement(n);
        const auto lab = labels().find(n);
        if (lab != labels().end()) {
            ++labelled;
            EXPECT_EQ(s.kind, StatementKind::LABELLED);
            EXPECT_EQ(std::string(s.label), lab->second);
            EXPECT_STRNE(s.text, "");
        } else if (empty_numbers().count(n)) {
            ++empty;
            EXPECT_EQ(s.kind, StatementKind::EMPTY);
            EXPECT_STREQ(s.label, "");
            EXPECT_STREQ(s.text, "");
        } else {
            ++plain;
            EXPECT_EQ(s.kind, StatementKind::PLAIN);
            EXPECT_STREQ(s.label, "");
            EXPECT_STRNE(s.text, "");
        }
    }
    EXPECT_EQ(labelled, 76);
    EXPECT_EQ(empty, 84);
    EXPECT_EQ(plain, 334);
}

TEST_F(StatementTable, QuotedTextsAreExact) {
    struct Case {
        int number;
        const char* text;
    };
    const std::vector<Case> cases = {
        {89, "IN_LINE_CHAR_COUNTER = IN_LINE_CHAR_COUNTER + NUM_1"},
        {90, "IF IN_LINE_CHAR_COUNTER > I_LINE_LENGTH GOTO END_IN_LINE"},
        {92, "LAST_CH = IN_LINE_CH"},
        {93, "IN_LINE_CH$ = MID$(IN_LINE$, IN_LINE_CHAR_COUNTER, NUM_1)"},
        {94, "IN_LINE_CH = ASC(IN_LINE_CH$)"},
        {95, "IF IN_LINE_CH >= ASC_BLANK THEN RETURN"},
        {114, "VLSTRING$ = IN_LINE_CH$"},
        {115, "GOSUB GET_IN_LINE_CHAR"},
        {271, "IF I_EOF = NUM_M1 GOTO I_FILE_END"},
        {272, "I_LINE_LENGTH = LEN(IN_LINE$)"},
        {273, "IF I_LINE_LENGTH = NUM_0 GOTO BLANK_LINE"},
        {282, "GOSUB GET_IN_LINE_CHAR"},
        {283, "IF IN_LINE_CH = ASC_POUND GOTO VOLPEX_COMMAND"},
        {284, "IF IN_LINE_CH = ASC_BLANK GOTO NO_LINE_LABLE"},
        {285, "IF IN_LINE_CH = ASC_SINGLE_QUOTE GOTO COMMENT"},
        {287, "IF IN_LINE_CH >= ASC_A_U AND IN_LINE_CH <= ASC_Z_U GOTO LINE_LABEL"},
        {288, "IF IN_LINE_CH >= ASC_a_L AND IN_LINE_CH <= ASC_z_L GOTO LINE_LABEL"},
        {308, "GOSUB GET_VLSTRING"},
        {318, "FOR LINE_LABEL_COUNTER = LINE_LABEL_START TO LINE_LABEL_COUNT"},
        {507, "IF PASS = NUM_2 THEN PRINT #FILE_O, OUTPUT_STRING$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("statement " + std::to_string(c.number));
        EXPECT_STREQ(vpx::statement(c.number).text, c.text);
    }
}

// The statement lines the trace receives after the control line "tron", for
// the statements run from 270 to 115 on a line that begins with "t".
TEST_F(StatementTable, TronTraceOfTheFirstCharacterOfALabelLine) {
    tron_on();
    const int run[] = {270, 271, 272, 273, 274, 281, 282, 89, 90, 91, 92, 93, 94,
                       95,  283, 284, 285, 286, 287, 288, 308, 114, 115};
    for (int n : run) {
        vpx::trace_statement(n);
        if (n == 94) vpx::character_hook(vpx_test::value_of("t"));
    }
    const std::vector<std::string> lines = {
        "",
        "270  ",
        "271   IF I_EOF = NUM_M1 GOTO I_FILE_END",
        "272   I_LINE_LENGTH = LEN(IN_LINE$)",
        "273   IF I_LINE_LENGTH = NUM_0 GOTO BLANK_LINE",
        "274  ",
        "281  ",
        "",
        "282  COLUMN_ONE GOSUB GET_IN_LINE_CHAR",
        "",
        "89  GET_IN_LINE_CHAR IN_LINE_CHAR_COUNTER = IN_LINE_CHAR_COUNTER + NUM_1",
        "90   IF IN_LINE_CHAR_COUNTER > I_LINE_LENGTH GOTO END_IN_LINE",
        "91  ",
        "92   LAST_CH = IN_LINE_CH",
        "93   IN_LINE_CH$ = MID$(IN_LINE$, IN_LINE_CHAR_COUNTER, NUM_1)",
        "94   IN_LINE_CH = ASC(IN_LINE_CH$)  t",
        "95   IF IN_LINE_CH >= ASC_BLANK THEN RETURN",
        "283   IF IN_LINE_CH = ASC_POUND GOTO VOLPEX_COMMAND",
        "284   IF IN_LINE_CH = ASC_BLANK GOTO NO_LINE_LABLE",
        "285   IF IN_LINE_CH = ASC_SINGLE_QUOTE GOTO COMMENT",
        "286  ",
        "287   IF IN_LINE_CH >= ASC_A_U AND IN_LINE_CH <= ASC_Z_U GOTO LINE_LABEL",
        "288   IF IN_LINE_CH >= ASC_a_L AND IN_LINE_CH <= ASC_z_L GOTO LINE_LABEL",
        "",
        "308  LINE_LABEL GOSUB GET_VLSTRING",
        "",
        "114  GET_VLSTRING VLSTRING$ = IN_LINE_CH$",
        "",
        "115  NEXT_VLSTRING_CH GOSUB GET_IN_LINE_CHAR",
    };
    std::string expected;
    for (std::size_t i = 0; i < lines.size(); ++i) expected += (i ? "\r\n" : "") + lines[i];
    EXPECT_EQ(trace_text(), expected);
}

TEST_F(StatementTable, LabelSwitchWritesLabelLinesOnlyAndComesBeforeTheStatementLine) {
    struct Case {
        unsigned char label;
        unsigned char tron;
        int number;
        const char* written;
    };
    const std::vector<Case> cases = {
        {1, 0, 89, "\n89 GET_IN_LINE_CHAR"},
        {1, 0, 90, ""},
        {1, 0, 91, ""},
        {1, 1, 89,
         "\n89 GET_IN_LINE_CHAR\n\n89  GET_IN_LINE_CHAR IN_LINE_CHAR_COUNTER = IN_LINE_CHAR_COUNTER + NUM_1"},
        {1, 1, 90, "\n90   IF IN_LINE_CHAR_COUNTER > I_LINE_LENGTH GOTO END_IN_LINE"},
        {0, 1, 91, "\n91  "},
        {0, 0, 89, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("label " + std::to_string(c.label) + " tron " + std::to_string(c.tron) + " statement " +
                     std::to_string(c.number));
        const std::string before = trace_text();
        vpx::trace.label = c.label;
        vpx::trace.tron = c.tron;
        vpx::trace.lines = (c.label | c.tron) != 0;
        vpx::ST(c.number);
        EXPECT_EQ(trace_text().substr(before.size()), vpx_test::crlf(c.written));
    }
}

// A number that is no statement of the table writes nothing under either
// switch, inside the table's range and outside it.
TEST_F(StatementTable, ANumberOutsideTheTableTracesNothing) {
    vpx::trace.label = 1;
    tron_on();
    for (int n : {std::numeric_limits<int>::min(), -1, 0, 84, 86, 88, 101, 642, 643, 700, 100000,
                  std::numeric_limits<int>::max()})
        vpx::trace_statement(n);
    EXPECT_EQ(trace_text(), "");
    vpx::trace_statement(641);
    EXPECT_EQ(trace_text(), vpx_test::crlf("\n641   END"));
}

} // namespace
