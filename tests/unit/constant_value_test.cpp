// The value of a #CONSTANT definition: each kind of value, each fault, the
// CoCo's order of operators, and a computed number written as the CoCo
// prints it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/constant_value.hpp"

namespace {

using vpx::ConstantValue;
using vpx::KnownConstant;
using vpx::ValueFault;

// The earlier constants the cases may name.
KnownConstant known(std::string_view name) {
    static const std::map<std::string, KnownConstant, std::less<>> earlier = {
        {"SHIP_ROW", {true, false, 12, {}}},
        {"SCREEN_TOP", {true, false, 1024, {}}},
        {"NEG", {true, false, -5, {}}},
        {"BIG", {true, false, 1E38, {}}},
        {"TITLE$", {true, true, 0, "SPACE"}},
        {"EMPTY$", {true, true, 0, ""}},
    };
    const auto it = earlier.find(name);
    return it == earlier.end() ? KnownConstant{} : it->second;
}

ConstantValue value_of(std::string_view text, std::vector<std::string> quoted = {}) {
    return vpx::constant_value(text, known, quoted);
}

struct Case {
    const char* value;    // as written after the "="
    ValueFault fault;
    bool one_literal;
    bool is_string;
    const char* written;  // the text a computed value is written as
};

constexpr ValueFault OK = ValueFault::NONE;
constexpr ValueFault NOT_A_VALUE = ValueFault::NOT_A_VALUE;
constexpr ValueFault OUT_OF_RANGE = ValueFault::OUT_OF_RANGE;
constexpr ValueFault DIVIDE_BY_ZERO = ValueFault::DIVIDE_BY_ZERO;

const Case CASES[] = {
    // one literal: its text is the scan's, as it always was
    {" 3", OK, true, false, "3"},
    {" -50", OK, true, false, "-50"},
    {" +2", OK, true, false, "2"},
    {" 9.8", OK, true, false, "9.8"},
    {" .5", OK, true, false, ".5"},
    {" 1E+5", OK, true, false, "100000"},
    {" 1e-3", OK, true, false, "1E-03"},
    {" &H400", OK, true, false, "1024"},
    {" &hff", OK, true, false, "255"},
    {" -&H10", OK, true, false, "-16"},
    {" &O17", OK, true, false, "15"},
    {" \"GAME OVER\"", OK, true, true, "\"GAME OVER\""},
    {" \"OPEN", OK, true, true, "\"OPEN\""},
    {"3\x01", OK, true, false, "3"}, // a control character stands as a blank
    // computed
    {" - 5", OK, false, false, "-5"},
    {" --5", OK, false, false, "5"},
    {" 1/2", OK, false, false, ".5"},
    {" 2*3", OK, false, false, "6"},
    {" (5)", OK, false, false, "5"},
    {" SHIP_ROW - 8", OK, false, false, "4"},
    {" SCREEN_TOP + 511", OK, false, false, "1535"},
    {" shIP_row", OK, false, false, "12"},
    {" 10 - 2 - 3", OK, false, false, "5"},
    {" 2 ^ 3 ^ 2", OK, false, false, "64.0000001"}, // "^" by LOG and EXP, as on the CoCo
    {" -2 ^ 2", OK, false, false, "-4"},
    {" 2 ^ -1", OK, false, false, ".5"},
    {" -NEG", OK, false, false, "5"},
    {" 2 + 3 * 4", OK, false, false, "14"},
    {" (2 + 3) * 4", OK, false, false, "20"},
    {" 12 / 4 * 3", OK, false, false, "9"},
    {" 1 / 3", OK, false, false, ".333333333"},
    {" 2 / 3", OK, false, false, ".666666667"},
    {" 10 / 3", OK, false, false, "3.33333333"},
    {" -1 / 3", OK, false, false, "-.333333333"},
    {" 1E9 + 0", OK, false, false, "1E+09"},
    {" 999999999 + 0", OK, false, false, "999999999"},
    {" 999999999.7 + 0", OK, false, false, "1E+09"},
    {" 1E10 + 0", OK, false, false, "1E+10"},
    {" 2 ^ 40", OK, false, false, "1.09951164E+12"},
    {" 1024 * 1024 * 1024 * 1024", OK, false, false, "1.09951163E+12"},
    // in the CoCo's numbers, each step rounded as its ROM rounds, printed as its PRINT prints
    {" 12345678.25*1", OK, false, false, "12345678.3"},
    {" 1234567+1/8", OK, false, false, "1234567.13"},
    {" 100000000.5+0", OK, false, false, "100000001"},
    {" 65535*65535", OK, false, false, "4.29483623E+09"},
    {" 1234567885+0", OK, false, false, "1.23456789E+09"},
    {" .1+.2-.3", OK, false, false, "0"},
    {" 1/3-.333333333", OK, false, false, "3.49245966E-10"},
    {" 22/7", OK, false, false, "3.14285714"},
    {" 2^126", OK, false, false, "8.50705935E+37"},
    {" 999999999.5+0", OK, false, false, "1E+09"},
    {" .0099999999+0", OK, false, false, "9.9999999E-03"},
    {" 5E-9+0", OK, false, false, "5E-09"},
    {" 1332.20-(464.756+670.630)", OK, false, false, "196.814001"}, // the sum's bits below it
    {" 1332.20-1135.386", OK, false, false, "196.814"},
    {" .01 + 0", OK, false, false, ".01"},
    {" 1 / 1000", OK, false, false, "1E-03"},
    {" 1.5E-5 + 0", OK, false, false, "1.5E-05"},
    {" &H10 * 2", OK, false, false, "32"},
    {" 0 * -1", OK, false, false, "0"},
    {" 1E-39 / 10", OK, false, false, "0"},
    {" \"AB\" + \"CD\"", OK, false, true, "\"ABCD\""},
    {" TITLE$ + \" RACE\"", OK, false, true, "\"SPACE RACE\""},
    {" (TITLE$) + EMPTY$", OK, false, true, "\"SPACE\""},
    // no value
    {"", NOT_A_VALUE, false, false, ""},
    {"   ", NOT_A_VALUE, false, false, ""},
    {" SPEED", NOT_A_VALUE, false, false, ""},
    {" 10 20", NOT_A_VALUE, false, false, ""},
    {" 5X", NOT_A_VALUE, false, false, ""},
    {" 2 *", NOT_A_VALUE, false, false, ""},
    {" * 2", NOT_A_VALUE, false, false, ""},
    {" (1 + 2", NOT_A_VALUE, false, false, ""},
    {" 1 + 2)", NOT_A_VALUE, false, false, ""},
    {" ()", NOT_A_VALUE, false, false, ""},
    {" 1.2.3", NOT_A_VALUE, false, false, ""},
    {" .", NOT_A_VALUE, false, false, ""},
    {" &X1", NOT_A_VALUE, false, false, ""},
    {" &O19", NOT_A_VALUE, false, false, ""},
    {" \"A\" + 1", NOT_A_VALUE, false, false, ""},
    {" \"A\" - \"B\"", NOT_A_VALUE, false, false, ""},
    {" -\"A\"", NOT_A_VALUE, false, false, ""},
    {" INT 5", NOT_A_VALUE, false, false, ""},
    {" INT(\"A\")", NOT_A_VALUE, false, false, ""},
    {" \"A\" AND 1", NOT_A_VALUE, false, false, ""},
    {" NOT", NOT_A_VALUE, false, false, ""},
    {" 1 AND", NOT_A_VALUE, false, false, ""},
    {" 1 OR OR 2", NOT_A_VALUE, false, false, ""},
    // the CoCo's logic on 16-bit integers, and its exact functions
    {" &HFF AND &H0F", OK, false, false, "15"},
    {" 1 OR 2 AND 4", OK, false, false, "1"},
    {" NOT 0", OK, false, false, "-1"},
    {" NOT 1 + 2", OK, false, false, "-4"},
    {" 2 * NOT 1 + 2", OK, false, false, "-8"},
    {" NOT 1 AND 6", OK, false, false, "6"},
    {" -1.5 AND 3", OK, false, false, "2"},
    {" -32768 OR 1", OK, false, false, "-32767"},
    {" 32767.5 AND -1", OK, false, false, "32767"},
    {" (5 OR 2) - (NOT -1)", OK, false, false, "7"},
    {" INT(5)", OK, false, false, "5"},
    {" INT(-1.5)", OK, false, false, "-2"},
    {" FIX(-1.5)", OK, false, false, "-1"},
    {" ABS(-2.5)", OK, false, false, "2.5"},
    {" SGN(-7) + SGN(0) * 10 + SGN(.1) * 100", OK, false, false, "99"},
    {" int (2.7) + fix(2.7)", OK, false, false, "4"},
    {" 5 ' FIVE", NOT_A_VALUE, false, false, ""},
    {" 5 : 6", NOT_A_VALUE, false, false, ""},
    // out of range
    {" 1/0", DIVIDE_BY_ZERO, false, false, ""},
    {" 0 ^ -1", DIVIDE_BY_ZERO, false, false, ""},
    {" 1E39 / 0", OUT_OF_RANGE, false, false, ""},
    {" 1 / 0 * 1E39", DIVIDE_BY_ZERO, false, false, ""},
    {" 1E39", OUT_OF_RANGE, true, false, ""},
    {" BIG * 10", OUT_OF_RANGE, false, false, ""},
    {" 2 ^ 127", OUT_OF_RANGE, false, false, ""},
    {" (-8) ^ .5", OUT_OF_RANGE, false, false, ""},
    {" &H8001 AND 7", OUT_OF_RANGE, false, false, ""},
    {" 7 OR -32769", OUT_OF_RANGE, false, false, ""},
    {" NOT 32768", OUT_OF_RANGE, false, false, ""},
    {" INT(1 / 0)", DIVIDE_BY_ZERO, false, false, ""},
};

TEST(ConstantValue, EachKindOfValueAndFault) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        const ConstantValue v = value_of(c.value);
        EXPECT_EQ(v.fault, c.fault);
        if (c.fault == NOT_A_VALUE) continue;
        EXPECT_EQ(v.is_string, c.is_string);
        if (c.fault != OK) continue;
        EXPECT_EQ(v.one_literal, c.one_literal);
        EXPECT_EQ(v.text, c.written);
        EXPECT_EQ(v.negative, !c.one_literal && !c.is_string && c.written[0] == '-');
    }
}

TEST(ConstantValue, ParenthesesNestNoDeeperThanTheBound) {
    auto nested = [](int depth) {
        const auto n = static_cast<std::size_t>(depth);
        return " " + std::string(n, '(') + "1+2" + std::string(n, ')');
    };
    const ConstantValue fits = value_of(nested(vpx::NESTING_LIMIT));
    EXPECT_EQ(fits.fault, OK);
    EXPECT_EQ(fits.text, "3");
    EXPECT_EQ(value_of(nested(vpx::NESTING_LIMIT + 1)).fault, ValueFault::TOO_DEEP);
    EXPECT_EQ(value_of(nested(100000)).fault, ValueFault::TOO_DEEP);
    // Unclosed or not, the depth is told first.
    EXPECT_EQ(value_of(" " + std::string(5000, '(')).fault, ValueFault::TOO_DEEP);
    // Signs are no nesting: any number of them.
    std::string signs = " ";
    for (int i = 0; i < 100000; ++i) signs += "- ";
    EXPECT_EQ(value_of(signs + "5").text, "5");
    EXPECT_EQ(value_of(signs + "-5").text, "-5");
    // NOT after NOT nests, as parentheses do.
    std::string nots = " ";
    for (int i = 0; i < 100000; ++i) nots += "NOT ";
    EXPECT_EQ(value_of(nots + "5").fault, ValueFault::TOO_DEEP);
    EXPECT_EQ(value_of(" NOT NOT 5").text, "5");
}

TEST(ConstantValue, TheScansStringsStandForTheQuotedOnes) {
    // The scan has put a string constant's text in for "XSQ$;".
    const ConstantValue v = value_of(" \"XSQ$;\" + \"D5\"", {"\"U10R10;\"", "\"D5\""});
    EXPECT_EQ(v.fault, OK);
    EXPECT_EQ(v.text, "\"U10R10;D5\"");
}

TEST(ConstantValue, AStringThatFillsTheLineIsOutOfRange) {
    // The value with its quotes may hold 4096 characters, what a line holds.
    const std::string half = "\"" + std::string(2048, 'A') + "\"";
    EXPECT_EQ(value_of(half + " + " + half).fault, OUT_OF_RANGE);
    const std::string fits = "\"" + std::string(2047, 'A') + "\"";
    EXPECT_EQ(value_of(fits + " + " + fits).fault, OK);
    const std::string once_too_long = "\"" + std::string(130, 'A') + "\"";
    EXPECT_EQ(value_of(once_too_long + " + " + once_too_long).fault, OK);
}

struct Printed {
    double value;
    const char* text;
};

TEST(CocoNumber, AsTheCocoPrintsItWithoutItsLeadingBlank) {
    const Printed cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {5, "5"},
        {-5, "-5"},
        {1535, "1535"},
        {0.5, ".5"},
        {-0.5, "-.5"},
        {1.0 / 3, ".333333333"},
        {100.0 / 7, "14.2857143"},
        {123456789, "123456789"},
        {999999999, "999999999"},
        {1E9, "1E+09"},
        {1234567891, "1.23456789E+09"},
        {1E10, "1E+10"},
        {-1E10, "-1E+10"},
        {0.01, ".01"},
        {0.0123, ".0123"},
        {0.001, "1E-03"},
        {1.5E-5, "1.5E-05"},
        {1.70141183E+38, "1.70141183E+38"},
        {2.5, "2.5"},
        {0.1 + 0.2, ".3"},
    };
    for (const Printed& p : cases) EXPECT_EQ(vpx::coco_number(p.value), p.text) << p.value;
}

} // namespace
