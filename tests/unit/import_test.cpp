// The import's reading of a line as the CoCo's tokenizer reads it: the
// pieces of crunched and spaced text, and the words it crunches.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "import/import.hpp"

namespace {

using vpx::PieceKind;

// Whether the CoCo crunches a word, in upper case, into a token: read alone,
// it is one keyword piece.
bool crunches(std::string_view word) {
    const std::vector<vpx::Piece> p = vpx::crunch(word);
    return p.size() == 1 && p[0].kind == PieceKind::KEYWORD && p[0].text == word;
}

// The pieces of a line, each as KIND:TEXT, the blanks left out.
std::vector<std::string> pieces(std::string_view line) {
    std::vector<std::string> out;
    for (const vpx::Piece& p : vpx::crunch(line)) {
        const char* kind = "";
        switch (p.kind) {
        case PieceKind::BLANK: continue;
        case PieceKind::KEYWORD: kind = "K"; break;
        case PieceKind::NAME: kind = "N"; break;
        case PieceKind::NUMBER: kind = "#"; break;
        case PieceKind::LITERAL: kind = "&"; break;
        case PieceKind::STRING: kind = "S"; break;
        case PieceKind::COMMENT: kind = "R"; break;
        case PieceKind::DATA: kind = "D"; break;
        case PieceKind::OTHER: kind = "C"; break;
        }
        out.push_back(std::string(kind) + ":" + std::string(p.text));
    }
    return out;
}

using V = std::vector<std::string>;

TEST(ImportCrunch, KeywordsAreFoundInCrunchedText) {
    EXPECT_EQ(pieces("IFA$=\"Y\"THENPRINT\"YES\"ELSEGOSUB100"),
              (V{"K:IF", "N:A$", "C:=", "S:\"Y\"", "K:THEN", "K:PRINT", "S:\"YES\"", "K:ELSE", "K:GOSUB", "#:100"}));
    EXPECT_EQ(pieces("FORI=1TO10STEP2"), (V{"K:FOR", "N:I", "C:=", "#:1", "K:TO", "#:10", "K:STEP", "#:2"}));
}

TEST(ImportCrunch, NoKeywordInTheLettersGluedToAName) {
    // The CoCo reads these as one name each: HSTHEN500 and ATOB.
    EXPECT_EQ(pieces("IFSC>HSTHEN500"), (V{"K:IF", "N:SC", "C:>", "N:HSTHEN500"}));
    EXPECT_EQ(pieces("FORI=ATOB"), (V{"K:FOR", "N:I", "C:=", "N:ATOB"}));
    // A keyword that begins a name is crunched: PLAY and ER$.
    EXPECT_EQ(pieces("PLAYER$=\"\""), (V{"K:PLAY", "N:ER$", "C:=", "S:\"\""}));
}

TEST(ImportCrunch, StringsCommentsAndDataAreCopied) {
    EXPECT_EQ(pieces("PRINT\"GOTO 10:REM\":REMGOTO 20"), (V{"K:PRINT", "S:\"GOTO 10:REM\"", "C::", "K:REM", "R:GOTO 20"}));
    EXPECT_EQ(pieces("X=1'FOR NEXT"), (V{"N:X", "C:=", "#:1", "K:'", "R:FOR NEXT"}));
    EXPECT_EQ(pieces("DATA GOTO,\"A:B\",C D:PRINT"),
              (V{"K:DATA", "D:GOTO,", "S:\"A:B\"", "D:,C D", "C::", "K:PRINT"}));
    EXPECT_EQ(pieces("PRINT\"OPEN"), (V{"K:PRINT", "S:\"OPEN"}));
}

TEST(ImportCrunch, NumbersLiteralsAndTheShortForms) {
    EXPECT_EQ(pieces("X=1E5+1.5E-3+.25"), (V{"N:X", "C:=", "#:1E5", "C:+", "#:1.5E-3", "C:+", "#:.25"}));
    EXPECT_EQ(pieces("IFX=1THEN10ELSE20"), (V{"K:IF", "N:X", "C:=", "#:1", "K:THEN", "#:10", "K:ELSE", "#:20"}));
    EXPECT_EQ(pieces("POKE&HFF22,&O17"), (V{"K:POKE", "&:&HFF22", "C:,", "&:&O17"}));
    EXPECT_EQ(pieces("?TAB(5);X"), (V{"K:?", "K:TAB(", "#:5", "C:)", "C:;", "N:X"}));
    EXPECT_EQ(pieces("Z=2B"), (V{"N:Z", "C:=", "#:2", "N:B"}));
}

TEST(ImportCrunch, TheLongestWordAndTheTokensTheTableLacks) {
    EXPECT_EQ(pieces("GO TO 10:GOSUB20"), (V{"K:GO", "K:TO", "#:10", "C::", "K:GOSUB", "#:20"}));
    // CONSTANT is volpex's own word: to the CoCo a name (CO), as CONTROL is CONT and ROL.
    EXPECT_EQ(pieces("CONSTANT=1"), (V{"N:CONSTANT", "C:=", "#:1"}));
    EXPECT_EQ(pieces("CONTROL=1"), (V{"K:CONT", "N:ROL", "C:=", "#:1"}));
    EXPECT_EQ(pieces("TABLE=ASC(A$)"), (V{"N:TABLE", "C:=", "K:ASC", "C:(", "N:A$", "C:)"}));
    EXPECT_TRUE(crunches("GO"));
    EXPECT_TRUE(crunches("DOS"));
    EXPECT_TRUE(crunches("?"));
    EXPECT_FALSE(crunches("TAB"));
    EXPECT_FALSE(crunches("CONSTANT"));
    EXPECT_FALSE(crunches("BF"));
    EXPECT_FALSE(crunches("A"));
}

} // namespace
