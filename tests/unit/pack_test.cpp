// The packing of a line (pack/): a table of lines and what they pack to (the
// blanks the crunch needs, strings, comments and DATA left alone, bytes over
// 127, THEN GOTO said shorter, the BASIC's own keywords), the lines a line
// jumps to, what it tells the joining of lines; and over real programs (the
// golden outputs, the examples translated, the import's programs) and random
// lines: the crunch of the packed line is that of the line, its blanks of
// code aside, the sizes are the crunch's, and no blank left could go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "basic/tokens.hpp"
#include "driver/driver.hpp"
#include "pack/pack.hpp"
#include "unit_support.hpp"

namespace vpx {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes crunched(std::string_view text, CocoBasic basic) {
    Bytes out;
    crunch_line(text, out, basic);
    return out;
}

// The crunch of a line without the blanks it copies as code: a blank is of
// code when a ? put in its place would be crunched as PRINT, and it stands
// in the crunch where the crunch of the text before it ends.
Bytes without_code_blanks(std::string_view text, CocoBasic basic) {
    const Bytes all = crunched(text, basic);
    std::vector<bool> blank(all.size(), false);
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (text[p] != ' ') continue;
        const Bytes probe = crunched(std::string(text.substr(0, p)) + "?", basic);
        if (probe.back() == TOKEN_PRINT) blank[probe.size() - 1] = true;
    }
    Bytes out;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!blank[i]) out.push_back(all[i]);
    return out;
}

struct Packed {
    std::string text;
    PackFacts facts;
    std::vector<unsigned> targets;
};

Packed pack(std::string_view text, PackSwitches switches = {}) {
    Packed p;
    std::string out(text.size(), '\0');
    p.targets.push_back(7); // what was there before stays
    const std::size_t size = pack_statements(text, out.data(), switches, p.facts, &p.targets);
    p.text = out.substr(0, size);
    p.targets.erase(p.targets.begin());
    return p;
}

std::string shown(std::string_view text) {
    std::string s;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || c < 0x20) {
            char x[8];
            std::snprintf(x, sizeof x, "\\x%02X", c);
            s += x;
        } else {
            s += ch;
        }
    }
    return s;
}

// The packed line crunches as the line does, its code blanks aside, and
// the facts give the crunch's sizes; with `maximal`, no blank of code left
// in it could go too.
void check_packing(std::string_view text, CocoBasic basic, bool maximal, const std::string& what) {
    const Packed p = pack(text, {basic, false});
    const Bytes want = without_code_blanks(text, basic);
    ASSERT_EQ(without_code_blanks(p.text, basic), want) << what << ": \"" << shown(text) << "\" packed as \"" << shown(p.text) << "\"";
    ASSERT_EQ(p.facts.crunched_before, crunched(text, basic).size()) << what << ": " << shown(text);
    ASSERT_EQ(p.facts.crunched_after, crunched(p.text, basic).size()) << what << ": " << shown(p.text);
    if (!maximal) return;
    for (std::size_t b = 0; b < p.text.size(); ++b) {
        if (p.text[b] != ' ') continue;
        const std::string fewer = p.text.substr(0, b) + p.text.substr(b + 1);
        ASSERT_NE(without_code_blanks(fewer, basic), want)
            << what << ": \"" << shown(text) << "\" packed as \"" << shown(p.text) << "\" keeps a blank at " << b;
    }
}

struct Case {
    const char* text;
    const char* packed;
    CocoBasic basic = CocoBasic::SUPER;
};

TEST(Pack, BlanksTheCrunchNeedsStay) {
    const Case cases[] = {
        {"PRINT A", "PRINTA"},
        {"  PRINT A  ", "PRINTA"},
        {"PRINT    A ;  B", "PRINTA;B"},
        {"FOR I = 1 TO 10 STEP 2", "FORI=1TO10STEP2"},
        {"GO TO 10 : GO SUB 20", "GOTO10:GOSUB20"},
        {"A = B : C$ = D$ + \"X\"", "A=B:C$=D$+\"X\""},
        {"IF A THEN 20", "IFA THEN20"},             // ATHEN would be a name
        {"IF AB12 THEN PRINT", "IFAB12 THENPRINT"},
        {"IF A    THEN 20", "IFA THEN20"},          // a run kept as one blank
        {"FOR I=A TO B", "FORI=A TOB"},
        {"FOR I=A1 TO 9", "FORI=A1 TO9"},
        {"A 1THEN", "A 1THEN"},                     // digits, then the name would swallow THEN
        {"A 1 B", "A1B"},                           // a name either way
        {"A B", "AB"},
        {"A BUTTON", "A BUTTON"},
        {"FIELD #1, 10 AS C$", "FIELD#1,10AS C$"},  // ASC
        {"A = LOC ATE", "A=LOC ATE"},               // LOCATE
        {"A = LOC AT E", "A=LOCAT E"},              // LOCAT E crunches as LOC AT E, LOCATE not
        {"A = LOC ATE", "A=LOCATE", CocoBasic::DISK}, // no LOCATE before Super Extended BASIC
        {"A$ = STR ING$(3, 32)", "A$=STR ING$(3,32)"},
        {"A$ = ST R ING$(3, 32)", "A$=STR ING$(3,32)"},
        {"PRINT TAB (3)", "PRINTTAB (3)"},
        {"DE L", "DE L"},
        {"DE L", "DEL", CocoBasic::COLOR}, // DEL is Extended BASIC's
        {"X = D EF", "X=D EF"},            // DEF
        {"ON X GOTO 10, 20", "ONX GOTO10,20"},
        {"IF A THEN B = 1 ELSE B = 2", "IFA THENB=1ELSEB=2"},
        {"print a", "printa"},
        {"PRINT \"A  B\" ; X", "PRINT\"A  B\";X"},
        {"PRINT \"A  B", "PRINT\"A  B"},                   // an open string to the end
        {"X = 1 : REM  A  B", "X=1:REM  A  B"},
        {"X = 1 '  A B", "X=1'  A B"},
        {"DATA 1, 2 , A B: PRINT X", "DATA 1, 2 , A B:PRINTX"},
        {"DATA \"A: B\" , C :X = 1", "DATA \"A: B\" , C :X=1"},
        {"DATA 1, 2", "DATA 1, 2"},
        {"PRINT \"\xC9\" ; A", "PRINT\"\xC9\";A"},          // a byte over 127 in a string
        {"PRINT X : \xFF", "PRINTX:\xFF"},                  // and in code
        {"X = F \xCFR", "X=F \xCFR"},                       // F O+128 is FOR to the ROM, O+128 alone ON
        {"A \xC6", "A\xC6"},
        {"A = \xBE = 3", "A=\xBE =3"}, // > + 128 equals >'s byte: the ROM compares on with =, the next keyword
    };
    for (const Case& c : cases) {
        const Packed p = pack(c.text, {c.basic, false});
        EXPECT_EQ(shown(p.text), shown(c.packed)) << "packing \"" << shown(c.text) << "\"";
        check_packing(c.text, c.basic, true, "table");
    }
    // Bytes over 127 that the ROM takes for whole keywords, each crunched
    // to two bytes (V+128 is VAL, E+128 ELSE).
    check_packing("A = " + std::string(40, '\xD6') + " \xC5 B : \xC5", CocoBasic::SUPER, true, "keywords of a byte");
    // A byte 0 is a character like another, in a string or out of it.
    using namespace std::string_literals;
    EXPECT_EQ(pack("PRINT \"A\0 B\" ; X \0 Y"s).text, "PRINT\"A\0 B\";X\0Y"s);
    EXPECT_FALSE(pack("PRINT \"A\0 B"s).facts.takes_more);
}

TEST(Pack, ThenGotoSaidShorter) {
    const Case cases[] = {
        {"IF A THEN GOTO 20", "IFA THEN20"},
        {"IF A THEN GO TO 20", "IFA THEN20"},
        {"IF A THEN 10 ELSE GOTO 20", "IFA THEN10ELSE20"},
        {"IF A THEN GOTO X", "IFA THENGOTOX"},       // no line number
        {"IF A THEN GOSUB 20", "IFA THENGOSUB20"},
        {"ON X GOTO 10", "ONX GOTO10"},
        {"PRINT \"THEN GOTO 1\"", "PRINT\"THEN GOTO 1\""},
        {"IF \xC9 THEN GOTO 20", "IF\xC9THEN20"},
    };
    for (const Case& c : cases) {
        const Packed p = pack(c.text, {c.basic, true});
        EXPECT_EQ(shown(p.text), shown(c.packed)) << "packing \"" << shown(c.text) << "\"";
        EXPECT_EQ(p.facts.crunched_before, crunched(c.text, c.basic).size()) << c.text;
        EXPECT_EQ(p.facts.crunched_after, crunched(p.text, c.basic).size()) << c.text;
    }
    EXPECT_EQ(pack("IF A THEN GOTO 20").text, "IFA THENGOTO20"); // only when asked
}

TEST(Pack, TheLinesJumpedTo) {
    const struct {
        const char* text;
        std::vector<unsigned> targets;
    } cases[] = {
        {"GOTO 100", {100}},
        {"GO TO 100", {100}},
        {"GOSUB 20 : GOTO 1 0", {20, 10}},
        {"IF A THEN 20 ELSE 30", {20, 30}},
        {"IF A THEN GOTO 20", {20}},
        {"ON X GOTO 10, 20 ,30", {10, 20, 30}},
        {"ON X GOSUB 10,20:GOTO 5", {10, 20, 5}},
        {"ON ERR GOTO 100", {100}},
        {"LIST 10-20", {10, 20}},
        {"LIST -20", {20}},
        {"LLIST 10 -", {10}},
        {"DEL 10 - 20", {10, 20}},
        {"RUN 100", {100}},
        {"RUN \"PROG\"", {}},
        {"RESTORE 50", {50}},
        {"EDIT 30", {30}},
        {"RENUM 100, 10, 5", {100, 10}},
        {"PRINT \"GOTO 10\"", {}},
        {"X = 1 : REM GOTO 10", {}},
        {"DATA GOTO 10", {}},
        {"X = 1 ' GOTO 5", {}},
        {"XGOTO 10", {}}, // a name
        {"IF A THEN PRINT", {}},
        {"GOTO", {}},
        {"IF \xC9 THEN 20", {20}},
    };
    for (const auto& c : cases) EXPECT_EQ(pack(c.text).targets, c.targets) << c.text;
    // DEL, EDIT and RENUM are Extended BASIC's: names to Color BASIC alone.
    EXPECT_EQ(pack("EDIT 30", {CocoBasic::COLOR, false}).targets, std::vector<unsigned>{});
}

TEST(Pack, WhetherMoreMayFollow) {
    const struct {
        const char* text;
        bool takes_more;
    } cases[] = {
        {"PRINT A", true},       {"IF A THEN 10", false}, {"X = 1 : REM", false}, {"X = 1 ' NOTE", false},
        {"DATA 1, 2", false},    {"PRINT \"IF\"", true},  {"XIF = 1", true},      {"DIF = 1", true},
        {"A = 1 ELSE", true},    {"PRINT \xC9 : IF", false}, {"PRINT \"A", false},   {"PRINT \"\xC9", false},
        {"PRINT \"A\"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(pack(c.text).facts.takes_more, c.takes_more) << c.text;
}

// --- over real programs and random lines -------------------------------------

const std::string ROOT = VOLPEX_SOURCE_ROOT;

std::string read(const std::filesystem::path& path) { return vpx_test::read_bytes(path); }

// Each numbered line of a program: its text after the number and a blank.
int check_program(const std::string& program, const std::string& what) {
    std::istringstream lines(program);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t i = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        if (i == 0) continue;
        if (i < line.size() && line[i] == ' ') ++i;
        check_packing(std::string_view(line).substr(i), CocoBasic::SUPER, false, what);
        if (::testing::Test::HasFatalFailure()) return checked;
        ++checked;
    }
    return checked;
}

TEST(PackPrograms, EveryGoldenOutput) {
    int lines = 0;
    for (const auto& [dir, file] : vpx_test::golden_outputs()) {
        lines += check_program(read(file), file.string());
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(lines, 1000);
}

TEST(PackPrograms, EveryExampleTranslated) {
    int lines = 0;
    for (const auto& path : vpx_test::example_sources()) {
        const MemoryTranslation run = translate_text(read(path));
        ASSERT_EQ(run.status, 0) << path;
        lines += check_program(run.output, path.string());
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(lines, 100);
}

TEST(PackPrograms, TheImportsPrograms) {
    int lines = 0;
    for (const auto& f : std::filesystem::directory_iterator(ROOT + "/tests/import/programs")) {
        lines += check_program(read(f.path()), f.path().string());
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(lines, 100);
}

// A random line of keywords of all four BASICs, names, numbers, operators,
// strings (open ones, bytes over 127), comments, DATA, the pieces of the
// keywords that a blank splits, bytes over 127 in code, and blanks.
std::string random_line(std::mt19937& random) {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> w;
        for (int t = 0x80; t <= 0xF8; ++t) w.push_back(statement_keyword(static_cast<unsigned char>(t)));
        for (int t = 0x80; t <= 0xAD; ++t)
            if (t != 0xA8) w.push_back(function_keyword(static_cast<unsigned char>(t)));
        return w;
    }();
    constexpr std::string_view PIECES[] = {"AS", "LOC", "AT", "ATE", "TAB", "STR", "ING$", "DE", "L", "ST",
                                           "R", "PRI", "NT", "GO", "TO", "SUB", "THE", "N", "ELS", "E", "C"};
    const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    std::string line;
    const int pieces = 1 + static_cast<int>(random() % 16);
    for (int p = 0; p < pieces; ++p) {
        switch (random() % 16) {
        case 0: case 1: case 2: line += words[random() % words.size()]; break;
        case 3: case 4: line += PIECES[random() % std::size(PIECES)]; break;
        case 5: // a name
            line += pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            for (int k = static_cast<int>(random() % 3); k > 0; --k) line += pick("ABTOSN0123456789");
            if (random() % 4 == 0) line += '$';
            break;
        case 6: line += std::to_string(random() % 70000); break;
        case 7: line += pick("+-*/^=<>(),;:.#?"); break;
        case 8: { // a string, at times open
            line += '"';
            for (int k = static_cast<int>(random() % 6); k > 0; --k)
                line += random() % 8 == 0 ? static_cast<char>(0x80 + random() % 128) : pick(std::string_view("A T:\"'E\0", 8));
            if (random() % 4 != 0) line += '"';
            break;
        }
        case 9: case 10: case 11: line.append(1 + random() % 3, ' '); break;
        case 12:
            if (random() % 3 == 0) line += random() % 2 ? " REM A  B" : "' A  B";
            else line += random() % 2 ? "DATA 1, A B ,\" :\" " : ":";
            break;
        case 13: if (random() % 4 == 0) line += static_cast<char>(0x80 + random() % 128); break;
        case 14: line += pick("abcxyz"); break;
        case 15: line += random() % 2 ? " THEN " : " ELSE "; break;
        }
    }
    return line;
}

TEST(PackPrograms, TenThousandRandomLines) {
    std::mt19937 random(1980);
    constexpr CocoBasic BASICS[] = {CocoBasic::COLOR, CocoBasic::EXTENDED, CocoBasic::DISK, CocoBasic::SUPER};
    for (int i = 0; i < 10000; ++i) {
        const CocoBasic basic = i % 3 == 0 ? BASICS[random() % 4] : CocoBasic::SUPER;
        check_packing(random_line(random), basic, true, "random line " + std::to_string(i));
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace vpx
