// The CoCo's tokenized BASIC (basic/): the crunch of a line against tables
// of what the ROM stores (the keywords in its search order, the names that
// swallow keywords, what is copied, ' and ELSE with their colon, ?, lower
// case, bytes over 127), the listing back, a whole program made and read
// with each kind of damage, and the round trips: every golden output, every
// example translated, and random programs, tokenized and listed, give their
// text back, and tokenized again the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "basic/program.hpp"
#include "basic/tokens.hpp"
#include "driver/driver.hpp"
#include "unit_support.hpp"

namespace vpx {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes crunched(std::string_view text) {
    Bytes out;
    crunch_line(text, out);
    return out;
}

// Bytes written as the test tables write them: a quoted run of characters
// copied as they stand, or a byte in hex.
Bytes bytes_of(std::initializer_list<std::string_view> parts) {
    Bytes out;
    for (std::string_view p : parts) {
        if (p.size() >= 2 && p.front() == '`' && p.back() == '`') {
            out.insert(out.end(), p.begin() + 1, p.end() - 1);
        } else {
            out.push_back(static_cast<unsigned char>(std::stoi(std::string(p), nullptr, 16)));
        }
    }
    return out;
}

std::string hex(const Bytes& b) {
    std::string s;
    char x[4];
    for (unsigned char c : b) {
        std::snprintf(x, sizeof x, "%02X ", c);
        s += x;
    }
    return s;
}

struct Case {
    const char* text;
    std::initializer_list<std::string_view> bytes;
};

void check_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Bytes want = bytes_of(c.bytes);
        EXPECT_EQ(hex(crunched(c.text)), hex(want)) << "crunching \"" << c.text << "\"";
    }
}

// Keywords as the ROM finds them: the first in its order, statements before
// functions, Color before Extended before Disk before Super Extended BASIC.
TEST(BasicCrunch, KeywordsInTheRomsSearchOrder) {
    check_cases({
        {"FOR", {"80"}},
        {"GOTO", {"81", "A5"}},
        {"GOSUB", {"81", "A6"}},
        {"GO TO", {"81", "` `", "A5"}},
        {"RESTORE", {"8F"}},
        {"RESET", {"9D"}},
        {"TAB(", {"A4"}},
        {"TAB", {"`TAB`"}},                 // TAB without its parenthesis begins no keyword: a name
        {"PLAYER", {"C9", "`ER`"}},         // PLAY, then the name ER
        {"LOCATE", {"F1"}},                 // a statement of Super Extended BASIC before the function LOC
        {"LOC(1)", {"FF", "A4", "`(1)`"}},
        {"STRING$", {"FF", "A1"}},
        {"STR$", {"FF", "88"}},
        {"DSKINI", {"DC"}},
        {"DSKI$", {"DF"}},
        {"INPUT", {"89"}},
        {"INSTR", {"FF", "9E"}},
        {"INT", {"FF", "81"}},
        {"INKEY$", {"FF", "92"}},
        {"TIMER", {"FF", "9F"}},
        {"THEN", {"A7"}},
        {"ASC", {"FF", "8A"}},
        {"AS", {"FF", "A7"}},
        {"ATN", {"FF", "94"}},
        {"ATTR", {"F8"}},
        {"AND", {"B0"}},
        {"ERROR", {"EF", "B1"}},            // ERR, then OR
        {"ERNO", {"FF", "AC"}},
        {"ERLIN", {"FF", "AD"}},
        {"LPEEK", {"FF", "A9"}},
        {"BUTTON", {"FF", "AA"}},
        {"HPOINT", {"FF", "AB"}},
        {"WIDTH", {"E2"}},
        {"DOS", {"E1"}},
        {"DIR", {"CE"}},
        {"USING", {"CD"}},
        {"FNA(X)", {"CC", "`A(X)`"}},
        {"DEFUSR0", {"B9", "FF", "83", "`0`"}},
        {"CLOADM", {"97", "`M`"}},
        {"LINE INPUT", {"BB", "` `", "89"}},
        {"MEM", {"FF", "93"}},
        {"MERGE", {"D5"}},
        {"PRESET", {"BE"}},
        {"PRINT", {"87"}},
        {"HEX$", {"FF", "9C"}},
        {"VARPTR", {"FF", "9D"}},
        {"MKN$", {"FF", "A6"}},
        {"A=B+C-D*E/F^G", {"`A`", "B3", "`B`", "AB", "`C`", "AC", "`D`", "AD", "`E`", "AE", "`F`", "AF", "`G`"}},
        {"A<>B", {"`A`", "B4", "B2", "`B`"}},
        {"A>=B", {"`A`", "B2", "B3", "`B`"}},
        {"NOT A OR B", {"A8", "` A `", "B1", "` B`"}},
        {"STEP", {"A9"}},
        {"OFF", {"AA"}},
    });
}

// A CoCo without the later ROMs has only the tables of those it has: their
// keywords are names to it, and Super Extended BASIC's first numbers apply
// only with it.
TEST(BasicCrunch, OnlyTheTablesOfTheRomsPresent) {
    const auto at = [](std::string_view text, CocoBasic basic) {
        Bytes out;
        crunch_line(text, out, basic);
        return hex(out);
    };
    EXPECT_EQ(at("LINE", CocoBasic::COLOR), hex(bytes_of({"`LINE`"})));
    EXPECT_EQ(at("LINE", CocoBasic::EXTENDED), hex(bytes_of({"BB"})));
    EXPECT_EQ(at("PLAYER", CocoBasic::COLOR), hex(bytes_of({"`PLAYER`"})));
    EXPECT_EQ(at("DIR", CocoBasic::EXTENDED), hex(bytes_of({"`DIR`"})));
    EXPECT_EQ(at("DIR", CocoBasic::DISK), hex(bytes_of({"CE"})));
    EXPECT_EQ(at("LOCATE", CocoBasic::DISK), hex(bytes_of({"FF", "A4", "`ATE`"})));
    EXPECT_EQ(at("WIDTH", CocoBasic::DISK), hex(bytes_of({"`WIDTH`"})));
    EXPECT_EQ(at("ERROR", CocoBasic::DISK), hex(bytes_of({"`ERROR`"})));
    EXPECT_EQ(at("ATN(1)", CocoBasic::COLOR), hex(bytes_of({"`ATN(1)`"})));
    EXPECT_EQ(at("\xD7", CocoBasic::DISK), hex(bytes_of({"D9"})));  // W plus 128: WRITE, no WIDTH
    EXPECT_EQ(at("\xD7", CocoBasic::SUPER), hex(bytes_of({"D9"}))); // WRITE comes before WIDTH
}

// An upper-case letter that begins no keyword starts a name, and the
// letters and digits after it are copied with no keyword looked for.
TEST(BasicCrunch, NamesSwallowTheKeywordsGluedToThem) {
    check_cases({
        {"HSTHEN500", {"`HSTHEN500`"}},
        {"IFJ THENK=J(I,J)", {"85", "`J `", "A7", "`K`", "B3", "`J(I,J)`"}},
        {"FORI=ATOB", {"80", "`I`", "B3", "`ATOB`"}},
        {"ONSGOTO35", {"88", "`SGOTO35`"}},
        {"ON S GOTO 35", {"88", "` S `", "81", "A5", "` 35`"}},
        {"X=1TO5", {"`X`", "B3", "`1`", "A5", "`5`"}}, // a digit starts no name
        {"A1B2 C", {"`A1B2 C`"}},
        {"A$=B$", {"`A$`", "B3", "`B$`"}},
        {"PREM X", {"`PREM X`"}},                       // PREM is a name: no REM in it
        {"AREM", {"`AREM`"}},
        {"X(1)THEN", {"`X(1)`", "A7"}},
        {"&HFF", {"`&HFF`"}},
        {"1E5", {"`1E5`"}},
        {"2E-3", {"`2E`", "AC", "`3`"}},
        {"2ELSE", {"`2`", "3A", "84"}},
    });
}

// What the crunch copies as it stands: a string (an open one to the end),
// the rest of the line after REM and ', DATA items up to a : outside quotes.
TEST(BasicCrunch, StringsCommentsAndDataAreCopied) {
    check_cases({
        {"PRINT\"FOR:TO\"", {"87", "`\"FOR:TO\"`"}},
        {"PRINT\"AB:GOTO", {"87", "`\"AB:GOTO`"}},
        {"A\"X\"", {"`A\"X\"`"}},
        {"REM FOR X:GOTO", {"82", "` FOR X:GOTO`"}},
        {"REMARK", {"82", "`ARK`"}},
        {"DATA FOR,TO:PRINT", {"86", "` FOR,TO:`", "87"}},
        {"DATA \"A:B\",C:END", {"86", "` \"A:B\",C:`", "8A"}},
        {"DATA ?,'X", {"86", "` ?,'X`"}},
        {"DATA 1 : REM", {"86", "` 1 :`", "` `", "82"}},
    });
}

// ' is stored as a colon and its token, and so is ELSE, whether or not a
// colon stands before them: LIST leaves the stored colon out.
TEST(BasicCrunch, ApostropheAndElseWithTheirColon) {
    check_cases({
        {"'GOTO", {"3A", "83", "`GOTO`"}},
        {"A=1'X", {"`A`", "B3", "`1`", "3A", "83", "`X`"}},
        {"A=1:'X", {"`A`", "B3", "`1`", "3A", "3A", "83", "`X`"}},
        {"IF A THEN 10 ELSE 20", {"85", "` A `", "A7", "` 10 `", "3A", "84", "` 20`"}},
        {"IFA THEN1:ELSE2", {"85", "`A `", "A7", "`1`", "3A", "3A", "84", "`2`"}},
        {"\"X\"ELSE", {"`\"X\"`", "3A", "84"}},
    });
}

TEST(BasicCrunch, QuestionMarkIsPrintAndLowerCaseIsText) {
    check_cases({
        {"?A", {"87", "`A`"}},
        {"? \"?\"", {"87", "` \"?\"`"}},
        {"A?B", {"`A`", "87", "`B`"}},
        {"REM ?", {"82", "` ?`"}},
        {"print x", {"`print x`"}},
        {"Print", {"`Print`"}},
        {"xGOTO", {"`x`", "81", "A5"}}, // a lower-case letter starts no name
        {"goTO", {"`go`", "A5"}},
        {"a=b", {"`a`", "B3", "`b`"}},
    });
}

// A byte over 127 in a string or a comment is copied; elsewhere the ROM's
// subtraction finds the keyword whose first letter it is, plus 128.
TEST(BasicCrunch, BytesOver127) {
    check_cases({
        {"PRINT\"\x80\xCF\"", {"87", "`\"`", "80", "CF", "`\"`"}},
        {"REM \xC6", {"82", "` `", "C6"}},
        {"\xC6", {"80"}},       // F plus 128: FOR's first byte minus it is $80
        {"\xD0X", {"87", "`X`"}}, // P plus 128: the first P keyword, PRINT
        {"\xA0", {"A0"}},       // no keyword begins with a blank: copied
    });
}

// For a line of 7-bit text the index by first letter finds what the ROM's
// subtraction finds: the same line crunched with a byte over 127 in a
// string after it (which makes the crunch compare as the ROM does) gives
// the same bytes and that string.
TEST(BasicCrunch, TheIndexFindsWhatTheRomsComparisonFinds) {
    std::mt19937 random(35);
    const std::string alphabet = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789 $(),;:=<>+-*/^'\"?&.abcdex";
    std::vector<std::string_view> words;
    for (int t = 0x80; t <= 0xF8; ++t) words.push_back(statement_keyword(static_cast<unsigned char>(t)));
    for (int t = 0x80; t <= 0xAD; ++t) words.push_back(function_keyword(static_cast<unsigned char>(t)));
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int pieces = static_cast<int>(random() % 12);
        for (int p = 0; p < pieces; ++p) {
            if (random() % 3 == 0) text += words[random() % words.size()];
            else text += alphabet[random() % alphabet.size()];
        }
        Bytes fast = crunched(text);
        Bytes exact = crunched(text + " \"\x80");
        fast.insert(fast.end(), {' ', '"', 0x80});
        ASSERT_EQ(hex(exact), hex(fast)) << "\"" << text << "\"";
    }
}

TEST(BasicList, ShowsTheKeywordsAndLeavesTheStoredColonOut) {
    const auto listed = [](const Bytes& b) {
        std::string out;
        std::size_t bad = 0;
        EXPECT_TRUE(list_line(b.data(), b.size(), out, bad));
        return out;
    };
    EXPECT_EQ(listed(bytes_of({"85", "` A `", "A7", "` 10 `", "3A", "84", "` 20`"})), "IF A THEN 10 ELSE 20");
    EXPECT_EQ(listed(bytes_of({"`A`", "B3", "`1`", "3A", "3A", "83", "`X`"})), "A=1:'X");
    EXPECT_EQ(listed(bytes_of({"88", "`S`", "81", "A5", "`35`"})), "ONSGOTO35");
    EXPECT_EQ(listed(bytes_of({"87", "`\"`", "80", "`\"`"})), "PRINT\"\x80\""); // copied in a string
    EXPECT_EQ(listed(bytes_of({"86", "` \"A:`", "80", "`\",`", "80", "`:`", "80"})), "DATA \"A:\x80\",\x80:FOR");
    EXPECT_EQ(listed(bytes_of({"82", "` `", "87", "3A", "84"})), "REM \x87:\x84");
    EXPECT_EQ(listed(bytes_of({"FF", "A8", "`(0)`"})), "LPEEK(0)"); // as LIST shows it on a CoCo 3
    EXPECT_EQ(listed(bytes_of({"`A`", "3A", "`B`"})), "A:B");

    std::vector<TokenSpan> spans;
    std::string out;
    std::size_t bad = 0;
    const Bytes b = bytes_of({"88", "`S`", "81", "A5", "`35`", "3A", "84", "FF", "9C"});
    ASSERT_TRUE(list_line(b.data(), b.size(), out, bad, &spans));
    EXPECT_EQ(out, "ONSGOTO35ELSEHEX$");
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].at, 0u);
    EXPECT_EQ(spans[1].at, 3u);
    EXPECT_EQ(spans[2].at, 5u);
    EXPECT_EQ(spans[3].at, 9u);
    EXPECT_EQ(spans[3].size, 4u);
    EXPECT_EQ(spans[4].at, 13u);
    EXPECT_EQ(spans[4].size, 4u);
}

TEST(BasicList, RefusesAByteThatIsNoToken) {
    for (const auto& [line, at] : std::vector<std::pair<Bytes, std::size_t>>{
             {bytes_of({"`A`", "B3", "F9"}), 2}, {bytes_of({"FE"}), 0}, {bytes_of({"87", "FF", "AE"}), 1},
             {bytes_of({"87", "FF", "7F"}), 1}, {bytes_of({"87", "FF"}), 1}}) {
        std::string out;
        std::size_t bad = 99;
        EXPECT_FALSE(list_line(line.data(), line.size(), out, bad)) << hex(line);
        EXPECT_EQ(bad, at) << hex(line);
    }
}

// A program as SAVE writes it on a CoCo with Disk BASIC.
TEST(BasicProgram, LinesLinkedFromTheProgramsAddress) {
    Bytes program;
    TokenizeFault fault;
    ASSERT_TRUE(tokenize_program("10 PRINT\"HI\"\r\n20   GOTO 10\r\n", program, fault));
    const Bytes want = bytes_of({"26", "0B", "00", "0A", "87", "`\"HI\"`", "00", // $2601 + 10 bytes
                                 "26", "15", "00", "14", "81", "A5", "` 10`", "00", "00", "00"});
    EXPECT_EQ(hex(program), hex(want));
    const Bytes file = disk_form(program);
    ASSERT_EQ(file.size(), program.size() + 3);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0);
    EXPECT_EQ(file[2], program.size());

    ASSERT_TRUE(tokenize_program("", program, fault));
    EXPECT_EQ(hex(program), "00 00 ");
}

TEST(BasicProgram, EnteredAsLoadEntersThem) {
    Bytes program, want;
    TokenizeFault fault;
    // Out of order, a line given twice (the later wins), a number alone
    // taking a line out, a blank line, CR and LF line ends, blanks before and
    // after a number; a text that begins with a digit is the line's text,
    // not more of its number.
    ASSERT_TRUE(tokenize_program("30 C\n10 A\r20 X\r\n20 B\n\n   \n40 D\n  40  \n 1 5 E\n", program, fault));
    ASSERT_TRUE(tokenize_program("1 5 E\n10 A\n20 B\n30 C\n", want, fault));
    EXPECT_EQ(hex(program), hex(want));
    ASSERT_TRUE(tokenize_program("1 000002000800\n", program, fault));
    EXPECT_EQ(hex(program), hex(bytes_of({"26", "12", "00", "01", "`000002000800`", "00", "00", "00"})));

    EXPECT_FALSE(tokenize_program("10 A\nPRINT\n", program, fault));
    EXPECT_EQ(fault.line, 2);
    EXPECT_STREQ(fault.why, "has no line number");
    EXPECT_EQ(tokenize_fault_text(fault), "line 2 of the output has no line number");
    EXPECT_TRUE(program.empty());
    EXPECT_FALSE(tokenize_program("64000 A\n", program, fault));
    EXPECT_EQ(fault.line, 1);
    EXPECT_STREQ(fault.why, "has a number over 63999");
    EXPECT_TRUE(tokenize_program("63999 A\n", program, fault));
}

TEST(BasicProgram, ReadBackWithEachKindOfDamage) {
    Bytes program;
    TokenizeFault tf;
    ASSERT_TRUE(tokenize_program("10 PRINT 1\n20 PRINT 2\n30 END\n", program, tf));
    std::string text, fault;
    ASSERT_TRUE(list_program(program.data(), program.size(), text, fault)) << fault;
    EXPECT_EQ(text, "10 PRINT 1\n20 PRINT 2\n30 END\n");

    const auto damaged = [&](Bytes b) {
        std::string t, f;
        EXPECT_FALSE(list_program(b.data(), b.size(), t, f));
        return f;
    };
    // Line 20 starts at offset 8: its link, its number, PRINT 2 (3 bytes), $00.
    Bytes b = program;
    b[8] = 0x30; // its link
    EXPECT_EQ(damaged(b), "the link of line 20 points past the end of the program");
    b = program;
    b[9] = static_cast<unsigned char>(b[9] - 1);
    EXPECT_EQ(damaged(b), "the link of line 20 does not point at the line after it");
    b = program;
    b[11] = 5; // line 20 numbered 5
    EXPECT_EQ(damaged(b), "line numbers out of order: 5 after 10");
    b = program;
    b[11] = 10;
    EXPECT_EQ(damaged(b), "line numbers out of order: 10 after 10");
    b.assign(program.begin(), program.begin() + 14); // cut inside line 20
    EXPECT_EQ(damaged(b), "line 20 has no $00 at its end");
    b.assign(program.begin(), program.end() - 2); // no end
    EXPECT_EQ(damaged(b), "it ends after line 30, without the $00 $00 that ends a program");
    b.assign(program.begin(), program.begin() + 10);
    EXPECT_EQ(damaged(b), "a line after line 10 is cut short");
    b = program;
    b.push_back(0x41);
    EXPECT_EQ(damaged(b), "1 bytes follow the end of the program");
    EXPECT_EQ(damaged({}), "it holds no line and no end of a program");
    b = program;
    b[12] = 0xFB;
    EXPECT_EQ(damaged(b), "line 20 holds $FB, which is no token");
    b = program;
    b[12] = 0xFF;
    b[13] = 0xB0;
    EXPECT_EQ(damaged(b), "line 20 holds $FF $B0, which is no function");
    b = program;
    b[10] = 0xFA;
    EXPECT_EQ(damaged(b), "a line number over 63999 (64020)");
}

TEST(BasicProgram, CountsWithCommas) {
    EXPECT_EQ(with_commas(0), "0");
    EXPECT_EQ(with_commas(999), "999");
    EXPECT_EQ(with_commas(1234), "1,234");
    EXPECT_EQ(with_commas(161280), "161,280");
    EXPECT_EQ(with_commas(1234567), "1,234,567");
}

// --- round trips ------------------------------------------------------------

// `listed` is `text` as LIST shows it once tokenized: the same characters,
// but a ? of code may be PRINT.
bool lists_as(std::string_view text, std::string_view listed) {
    std::size_t i = 0, j = 0;
    while (i < text.size() && j < listed.size()) {
        if (text[i] == listed[j]) {
            ++i, ++j;
        } else if (text[i] == '?' && listed.substr(j, 5) == "PRINT") {
            ++i, j += 5;
        } else {
            return false;
        }
    }
    return i == text.size() && j == listed.size();
}

// A numbered program's lines as LOAD enters them, each "NUMBER TEXT" ending
// in LF: the blanks before and after the digits of the number passed over,
// the lines in the order of their numbers, the last of a number kept, a
// number alone taking its line out.
std::string as_loaded(const std::string& text) {
    std::map<long, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line, '\n')) {
        std::istringstream parts(line);
        std::string piece;
        while (std::getline(parts, piece, '\r')) {
            std::size_t i = 0;
            long number = 0;
            while (i < piece.size() && piece[i] == ' ') ++i;
            if (i == piece.size()) continue;
            for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) number = number * 10 + (piece[i] - '0');
            while (i < piece.size() && piece[i] == ' ') ++i;
            if (i == piece.size()) lines.erase(number);
            else lines[number] = piece.substr(i);
        }
    }
    std::string out;
    for (const auto& [number, body] : lines) out += std::to_string(number) + " " + body + "\n";
    return out;
}

// The program's text tokenized and listed gives the text back (each line
// "NUMBER TEXT" as LIST writes it), and the listing tokenized the same bytes.
void round_trip(const std::string& text, const std::string& what) {
    Bytes program, again;
    TokenizeFault tf;
    ASSERT_TRUE(tokenize_program(text, program, tf)) << what << ": line " << tf.line << " " << tf.why;
    std::string listed, fault;
    ASSERT_TRUE(list_program(program.data(), program.size(), listed, fault)) << what << ": " << fault;
    const std::string lf_text = as_loaded(text);
    EXPECT_TRUE(lists_as(lf_text, listed)) << what << ":\n" << lf_text << "---- listed as\n" << listed;
    ASSERT_TRUE(tokenize_program(listed, again, tf)) << what;
    EXPECT_EQ(hex(again), hex(program)) << what << ": the listing tokenizes otherwise";
}

const std::string ROOT = VOLPEX_SOURCE_ROOT;

std::string read(const std::filesystem::path& path) { return vpx_test::read_bytes(path); }

// Whether a file is a numbered program as volpex writes one: every line
// that is not empty begins with a digit.
bool is_numbered_program(const std::string& text) {
    if (text.empty()) return false;
    std::istringstream lines(text);
    std::string line;
    int numbered = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] < '0' || line[0] > '9') return false;
        ++numbered;
    }
    return numbered > 0;
}

TEST(BasicRoundTrip, EveryGoldenOutput) {
    int outputs = 0;
    for (const auto& [dir, file] : vpx_test::golden_outputs()) {
        // The outputs of runs without errors, which alone go onto a disk or a tape.
        const std::string status = read(dir / "status");
        if ((!status.empty() && status != "0\n") || file.filename() == "bug.bas") continue;
        const std::string text = read(file);
        if (!is_numbered_program(text)) continue;
        round_trip(text, file.string());
        ++outputs;
    }
    EXPECT_GT(outputs, 100);
}

TEST(BasicRoundTrip, EveryExampleTranslated) {
    int examples = 0;
    for (const auto& path : vpx_test::example_sources()) {
        const MemoryTranslation run = translate_text(read(path));
        ASSERT_EQ(run.status, 0) << path;
        round_trip(run.output, path.string());
        ++examples;
    }
    EXPECT_GE(examples, 4);
}

// Random programs of every kind of piece: keywords of all four BASICs,
// names, numbers, operators, strings (bytes over 127 among them, an open
// one at a line's end), DATA, REM and ' comments at a line's end, ELSE,
// ? where a statement begins, lower case, colons and blanks.
std::string random_program(std::mt19937& random) {
    std::vector<std::string_view> words;
    for (int t = 0x80; t <= 0xF8; ++t) words.push_back(statement_keyword(static_cast<unsigned char>(t)));
    for (int t = 0x80; t <= 0xAD; ++t)
        if (t != 0xA8) words.push_back(function_keyword(static_cast<unsigned char>(t)));
    const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    const std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    int number = static_cast<int>(random() % 10);
    const int lines = 1 + static_cast<int>(random() % 30);
    for (int l = 0; l < lines; ++l) {
        number += 1 + static_cast<int>(random() % 50);
        if (number > HIGHEST_LINE_NUMBER) break;
        text += std::to_string(number) + ' ';
        std::string body;
        const int pieces = 1 + static_cast<int>(random() % 14);
        bool ended = false;
        for (int p = 0; p < pieces && !ended; ++p) {
            switch (random() % 14) {
            case 0: case 1: case 2: body += words[random() % words.size()]; break;
            case 3: { // a name
                body += pick(letters);
                for (int k = static_cast<int>(random() % 4); k > 0; --k) body += pick("ABCXYZ0123456789");
                if (random() % 4 == 0) body += '$';
                break;
            }
            case 4: body += std::to_string(random() % 70000); if (random() % 5 == 0) body += ".5E-3"; break;
            case 5: body += pick("+-*/^=<>(),;&.#@!%["); break;
            case 6: { // a string
                body += '"';
                for (int k = static_cast<int>(random() % 8); k > 0; --k) {
                    const auto r = random() % 10;
                    body += r == 0 ? static_cast<char>(0x80 + random() % 128) : pick("AB :?'FORGOTO,x1");
                }
                if (random() % 6 == 0 && p + 1 == pieces) ended = true; // open to the line's end
                else body += '"';
                break;
            }
            case 7: body += ':'; if (random() % 3 == 0) body += '?'; break;
            case 8: body += ' '; break;
            case 9: body += " ELSE "; break;
            case 10: body += "print x"; break;
            case 11: { // DATA items
                constexpr std::string_view ITEMS[] = {"1", ",", "FOR", " ", "\"A:B\"", "?", "'x", "ELSE"};
                body += ":DATA ";
                for (int k = static_cast<int>(random() % 5); k > 0; --k) body += ITEMS[random() % std::size(ITEMS)];
                body += ':';
                break;
            }
            case 12: if (p + 1 == pieces) { body += random() % 2 ? ":REM " : "'"; body += "GOTO 10:?\"X"; ended = true; } break;
            case 13: body += " ?"; break;
            }
        }
        // A line's text starts with no blank, which would be passed over with those after the number.
        while (!body.empty() && body[0] == ' ') body.erase(0, 1);
        if (body.empty()) body = "END";
        text += body + (random() % 2 ? "\r\n" : "\n");
    }
    return text;
}

TEST(BasicRoundTrip, TenThousandRandomPrograms) {
    std::mt19937 random(1981);
    for (int i = 0; i < 10000; ++i) {
        round_trip(random_program(random), "random program " + std::to_string(i));
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace vpx
