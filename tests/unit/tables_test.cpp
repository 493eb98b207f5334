// The reserved word tables loaded between the passes, and the two-letter
// name allocator that leaves the reserved pairs out.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/points.hpp"
#include "io/stop.hpp"
#include "trace/frames.hpp"
#include "tables/tables.hpp"
#include "unit_support.hpp"

namespace {

using vpx_test::str;

// The keyword table in lookup order, duplicates and the empty entry 138 included.
const std::vector<std::string>& keywords() {
    static const std::vector<std::string> k = {
        "REM",    "ATTR",    "AUDIO",  "BACKUP", "CIRCLE", "CLEAR",  "CLOAD",   "CLOADM", "CLOSE",  "CLS",
        "COLOR",  "CONSTANT", "CONT",  "COPY",   "CSAVE",  "CSAVEM", "DATA",    "DEF",    "DEFUSR", "DEL",
        "DIM",    "DIR",     "DLOAD",  "DRAW",   "DRIVE",  "DSKI$",  "DSKINI",  "DSKO$",  "EDIT",   "END",
        "EXEC",   "FIELD",   "FILES",  "FN",     "FOR",    "GET",    "GOSUB",   "GOTO",   "HBUFF",  "HCIRCLE",
        "HCLS",   "HCOLOR",  "HDRAW",  "HGET",   "HLINE",  "HPAINT", "HPRINT",  "HPUT",   "HRESET", "HSCREEN",
        "HSET",   "HSTAT",   "IF",     "INPUT",  "KILL",   "LET",    "LINE",    "LIST",   "LLIST",  "LOCATE",
        "LPOKE",  "LOAD",    "LOADM",  "LSET",   "MERGE",  "MOTOR",  "NEW",     "NEXT",   "OLD",    "ON",
        "OPEN",   "PAINT",   "PALETTE", "PCLEAR", "PCLS",  "PCOPY",  "PLAY",    "PMODE",  "POKE",   "PRESET",
        "PRINT",  "PSET",    "PUT",    "READ",   "RENAME", "RENUM",  "RESET",   "RSET",   "RESTORE", "RESUME",
        "RETURN", "RUN",     "SAVE",   "SAVEM",  "SCREEN", "SET",    "SKIPF",   "SOUND",  "STOP",   "TO",
        "TROFF",  "TRON",    "WIDTH",  "WRITE",  "UNLOAD", "VERIFY", "MEM",     "TIMER",  "AND",    "NOT",
        "OR",     "ELSE",    "STEP",   "FREE",   "AS",     "BRK",    "ERR",     "CMP",    "RGB",    "USING",
        "ERROR",  "FREE",    "OFF",    "TAB",    "USING",  "THEN",   "TO",      "G",      "BF",     "B",
        "R",      "A",       "?",      "AS",     "BF",     "OR",     "PI",      "",       "ABS",    "ASC",
        "ATN",    "BUTTON",  "CHR$",   "COS",    "CVN",    "EOF",    "ERLIN",   "ERNO",   "EXP",    "FIX",
        "HEX$",   "HPOINT",  "INKEY$", "INSTR",  "INT",    "JOYSTK", "LEFT$",   "LEN",    "LOC",    "LOF",
        "LOG",    "LPEEK",   "MID$",   "MKN$",   "PEEK",   "POINT",  "POS",     "PPOINT", "RIGHT$", "RND",
        "SGN",    "SIN",     "STRING$", "STR$",  "SQR",    "TAN",    "USR",     "VAL",    "VARPTR", "DOS",
        "GO",     "SUB",
    };
    return k;
}

const std::vector<std::string> RESERVED = {"AS", "BF", "FN", "IF", "ON", "OR", "PI", "TO", "GO"};

class ReservedWords : public vpx_test::VpxTest {};

TEST_F(ReservedWords, DataListHoldsTheKeywordsAndTheReservedNamesEachEndedByABackslash) {
    ASSERT_EQ(keywords().size(), 182u);
    ASSERT_EQ(vpx::DATAV_SIZE, 193);
    for (int i = 0; i < 182; ++i) EXPECT_EQ(std::string(vpx::datav[i]), keywords()[static_cast<std::size_t>(i)]) << i;
    EXPECT_STREQ(vpx::datav[182], "\\");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(std::string(vpx::datav[183 + i]), RESERVED[static_cast<std::size_t>(i)]);
    EXPECT_STREQ(vpx::datav[192], "\\");
}

TEST_F(ReservedWords, LoadingFillsBothTablesInOrder) {
    EXPECT_EQ(vpx::tables.KEYWORD_TABLE_COUNT, 0);
    EXPECT_EQ(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT, 0);
    EXPECT_EQ(vpx::LOAD_KEYWORDS(), vpx::Point::END_OF_ILLEGAL_2CH_VARIABLES);

    EXPECT_EQ(vpx::tables.KEYWORD_TABLE_MAX_COUNT, 200);
    EXPECT_EQ(vpx::tables.KEYWORD_TABLE_START, 1);
    ASSERT_EQ(vpx::tables.KEYWORD_TABLE_COUNT, 182);
    for (int i = 1; i <= 182; ++i)
        EXPECT_EQ(str(vpx::tables.KEYWORD_TABLE_S[i]), keywords()[static_cast<std::size_t>(i - 1)]) << "entry " << i;
    EXPECT_EQ(str(vpx::tables.KEYWORD_TABLE_S[1]), "REM");
    EXPECT_EQ(vpx::len(vpx::tables.KEYWORD_TABLE_S[138]), 0);
    EXPECT_EQ(str(vpx::tables.KEYWORD_TABLE_S[179]), "VARPTR");
    EXPECT_EQ(str(vpx::tables.KEYWORD_TABLE_S[182]), "SUB");
    EXPECT_EQ(vpx::len(vpx::tables.KEYWORD_TABLE_S[183]), 0); // the terminator is not stored

    EXPECT_EQ(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_MAX_COUNT, 10);
    EXPECT_EQ(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_START, 1);
    ASSERT_EQ(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_COUNT, 9);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(str(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_S[i]), RESERVED[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(vpx::len(vpx::tables.ILLEGAL_2CH_VARIABLE_TABLE_S[10]), 0);

    EXPECT_EQ(vpx::tables.datac, 193); // past the second terminator
    EXPECT_EQ(console_text(), "");
    EXPECT_EQ(trace_text(), "");
}

TEST_F(ReservedWords, DuplicatedKeywordsStandAtBothPositionsAndTheFirstIsFound) {
    vpx::LOAD_KEYWORDS();
    struct Case {
        const char* word;
        int first;
        int second;
    };
    const std::vector<Case> cases = {
        {"TO", 100, 127}, {"OR", 111, 136}, {"FREE", 114, 122},
        {"AS", 115, 134}, {"USING", 120, 125}, {"BF", 129, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int found = 0, count = 0;
        for (int i = vpx::tables.KEYWORD_TABLE_START; i <= vpx::tables.KEYWORD_TABLE_COUNT; ++i) {
            if (vpx::tables.KEYWORD_TABLE_S[i] == std::string_view(c.word)) {
                if (!found) found = i;
                ++count;
            }
        }
        EXPECT_EQ(found, c.first);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(str(vpx::tables.KEYWORD_TABLE_S[c.second]), c.word);
    }
}

class NameAllocator : public vpx_test::VpxTest {
protected:
    void SetUp() override {
        VpxTest::SetUp();
        // As the pass change leaves it: tables loaded, the first candidate AA.
        vpx::LOAD_KEYWORDS();
        vpx::tables.HIGH_2CH_VARIABLE = vpx::tables.LOW_2CH_VARIABLE = 'A';
    }
    static std::string draw() {
        vpx::gosub(30, vpx::GET_NEW_2CH_VARIABLE);
        return str(vpx::tables.NEW_2CH_VARIABLE_S);
    }
};

// Every name the CoCo takes, in order: the letter pairs, then a letter and a
// digit; never a reserved pair (GO among them), EE or E0 to E9.
std::vector<std::string> every_name() {
    const std::set<std::string> reserved(RESERVED.begin(), RESERVED.end());
    std::vector<std::string> names;
    for (char hi = 'A'; hi <= 'Z'; ++hi)
        for (char lo = 'A'; lo <= 'Z'; ++lo) {
            const std::string pair{hi, lo};
            if (!reserved.count(pair) && pair != "EE") names.push_back(pair);
        }
    for (char hi = 'A'; hi <= 'Z'; ++hi)
        for (char lo = '0'; lo <= '9'; ++lo)
            if (hi != 'E') names.push_back(std::string{hi, lo});
    return names;
}

TEST_F(NameAllocator, DrawsThePairsInAlphabeticalOrderWithoutTheReservedOnes) {
    const std::vector<std::string> expected = every_name();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(vpx::TWO_CHARACTER_NAMES));
    ASSERT_EQ(vpx::TWO_CHARACTER_NAMES, 916);
    std::vector<std::string> drawn;
    for (int i = 0; i < vpx::TWO_CHARACTER_NAMES; ++i) {
        drawn.push_back(draw());
        ASSERT_EQ(vpx::frame_depth(), 0) << "after name " << i + 1;
    }
    EXPECT_EQ(drawn, expected);

    // Spot checks written out.
    const std::vector<std::string> start = {"AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH", "AI", "AJ",
                                            "AK", "AL", "AM", "AN", "AO", "AP", "AQ", "AR", "AT", "AU",
                                            "AV", "AW", "AX", "AY", "AZ", "BA", "BB", "BC", "BD", "BE",
                                            "BG", "BH"};
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 32), start);
    EXPECT_EQ(drawn[105], "ED"); // the 106th, as always
    EXPECT_EQ(drawn[106], "EF"); // EE reads as a number
    EXPECT_EQ(drawn[149], "FX");
    for (const std::string& r : RESERVED) EXPECT_EQ(std::count(drawn.begin(), drawn.end(), r), 0) << r;
    const auto fm = std::find(drawn.begin(), drawn.end(), "FM");
    ASSERT_NE(fm, drawn.end());
    EXPECT_EQ(*(fm + 1), "FO");
    EXPECT_EQ(*(std::find(drawn.begin(), drawn.end(), "GN") + 1), "GP");
    EXPECT_EQ(*(std::find(drawn.begin(), drawn.end(), "ZZ") + 1), "A0");
    EXPECT_EQ(*(std::find(drawn.begin(), drawn.end(), "D9") + 1), "F0");
    EXPECT_EQ(drawn.back(), "Z9");
    EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), drawn.size());
    EXPECT_EQ(console_text(), "");

    // None is left: the next draw stops the run.
    vpx::run.LINE_NUMBER = 12;
    int status = -1;
    try {
        draw();
    } catch (const vpx::RunStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console_text(), "12 Too many variables\n");
}

TEST_F(NameAllocator, TheFastPathDrawsTheSameNames) {
    for (const std::string& name : every_name()) {
        vpx::new_2ch_name();
        ASSERT_EQ(str(vpx::tables.NEW_2CH_VARIABLE_S), name);
    }
}

TEST_F(NameAllocator, AReservedCandidateLeavesItsLoopFrameUntilTheReturn) {
    // With debug on the return shows the depth: the call frame alone when the
    // first candidate passes; one more frame per rejected candidate.
    struct Case {
        char high;
        char low;
        const char* name;
        const char* debug_lines;
    };
    const std::vector<Case> cases = {
        {'A', 'A', "AA", "\n1   11\n0   30"},
        {'A', 'S', "AT", "\n2   11\n0   30"}, // AS rejected at its first comparison
        {'T', 'O', "TP", "\n2   11\n0   30"}, // TO rejected at the last entry
        {'B', 'F', "BG", "\n2   11\n0   30"},
        {'E', 'E', "EF", "\n1   11\n0   30"}, // EE is passed over after its loop
        {'Z', 'Z', "ZZ", "\n1   11\n0   30"},
    };
    vpx::trace.debug = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = trace_text();
        vpx::tables.HIGH_2CH_VARIABLE = c.high;
        vpx::tables.LOW_2CH_VARIABLE = c.low;
        EXPECT_EQ(draw(), c.name);
        EXPECT_EQ(trace_text().substr(before.size()), vpx_test::crlf(c.debug_lines));
        EXPECT_EQ(vpx::frame_depth(), 0);
    }
    // After ZZ the names of a letter and a digit follow.
    EXPECT_EQ(vpx::tables.HIGH_2CH_VARIABLE, 'A');
    EXPECT_EQ(vpx::tables.LOW_2CH_VARIABLE, '0');
    EXPECT_EQ(draw(), "A0");
}

} // namespace
