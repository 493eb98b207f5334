// String values: the 4096-character rule of join and let, the stop of the
// statements' assignments past it, and the small operations mid$, asc,
// chr$ and str$.
#include <functional>
#include <string>
#include <vector>

#include "io/stop.hpp"
#include "unit_support.hpp"

namespace {

using vpx_test::letters;
using vpx_test::str;
using vpx_test::value_of;

class StringValues : public vpx_test::VpxTest {};

// Runs an assignment of a statement: 1 when it stopped the run (with status
// 1), else 0.
int stops(const std::function<void()>& assign) {
    try {
        assign();
    } catch (const vpx::RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
        return 1;
    }
    return 0;
}

// The destination is the first operand itself (OUTPUT$ = OUTPUT$ + WORD$), as
// in every append the translator makes, or a third value.
enum class Form { APPEND, SEPARATE };

const std::string TOO_LONG = "12 Line too long to translate - more than 4096 characters\n";

TEST_F(StringValues, JoinHoldsAtMost4096CharactersAndStopsPastThem) {
    struct Case {
        const char* what;
        Form form;
        int stmt;
        int first_len;
        int second_len;
        int flag;
        int dest_len; // length the destination is left with
    };
    const std::vector<Case> cases = {
        {"4000 + 96 fills the value exactly", Form::APPEND, 132, 4000, 96, 0, 4096},
        {"4000 + 97 is one too many", Form::APPEND, 132, 4000, 97, 1, 4097},
        {"4000 + 200 stops after the 4098th character", Form::APPEND, 423, 4000, 200, 1, 4098},
        {"4096 + 1", Form::APPEND, 161, 4096, 1, 1, 4097},
        {"4096 + 0", Form::APPEND, 161, 4096, 0, 0, 4096},
        {"200 + 56, once the old limit", Form::APPEND, 161, 200, 57, 0, 257},
        {"0 + 4096 into a third value", Form::SEPARATE, 336, 0, 4096, 0, 4096},
        {"4000 + 97 into a third value", Form::SEPARATE, 336, 4000, 97, 1, 4097},
    };
    vpx::run.LINE_NUMBER = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = console_text();
        const std::string first = letters(c.first_len, 'a');
        const std::string second = letters(c.second_len, 'A');
        const vpx::StrVal operand = value_of(second);
        vpx::StrVal dest;
        int flag;
        if (c.form == Form::APPEND) {
            vpx::StrVal plain = value_of(first);
            EXPECT_EQ(vpx::join(plain, plain, operand), c.flag);
            EXPECT_EQ(plain.len, c.dest_len);
            EXPECT_EQ(console_text(), before); // join itself prints nothing
            dest = value_of(first);
            flag = stops([&] { vpx::join_or_stop(c.stmt, dest, dest, operand); });
        } else {
            const vpx::StrVal source = value_of(first);
            vpx::StrVal plain = value_of("old text");
            EXPECT_EQ(vpx::join(plain, source, operand), c.flag);
            EXPECT_EQ(plain.len, c.dest_len);
            EXPECT_EQ(console_text(), before);
            dest = value_of("old text");
            flag = stops([&] { vpx::join_or_stop(c.stmt, dest, source, operand); });
        }
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(dest.len, c.dest_len);
        EXPECT_EQ(str(dest), (first + second).substr(0, static_cast<std::size_t>(c.dest_len)));
        EXPECT_EQ(console_text().substr(before.size()), c.flag ? TOO_LONG : "");
    }
}

TEST_F(StringValues, LetHoldsAtMost4096CharactersAndStopsPastThem) {
    struct Case {
        int stmt;
        int length;
        int flag;
    };
    const std::vector<Case> cases = {{325, 0, 0}, {325, 1, 0}, {530, 257, 0}, {530, 4096, 0}, {530, 4097, 1}};
    vpx::run.LINE_NUMBER = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE("let of " + std::to_string(c.length) + " characters");
        const std::string before = console_text();
        const std::string text = letters(c.length, 'k');
        vpx::StrVal dest = value_of("previous");
        vpx::StrVal plain = value_of("previous");
        EXPECT_EQ(vpx::let(plain, value_of(text)), c.flag);
        EXPECT_EQ(str(plain), text.substr(0, 4098));
        EXPECT_EQ(console_text(), before);
        const int flag = stops([&] { vpx::let_or_stop(c.stmt, dest, value_of(text)); });
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(console_text().substr(before.size()), c.flag ? TOO_LONG : "");
    }
}

TEST_F(StringValues, JoinIntoItsOwnSecondOperandRepeatsTheFirst) {
    struct Case {
        const char* first;
        int flag;
        std::string result;
    };
    std::string repeated;
    while (repeated.size() < 4098) repeated += "ABCDE";
    repeated.resize(4098);
    const std::vector<Case> cases = {
        {"", 0, ""},            // the destination simply becomes empty
        {"ABCDE", 1, repeated}, // the first operand repeats until 4098 characters stand
    };
    vpx::run.LINE_NUMBER = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("first operand \"") + c.first + "\"");
        const std::string before = console_text();
        vpx::StrVal dest = value_of("XYZ");
        const vpx::StrVal first = value_of(c.first);
        vpx::StrVal plain = value_of("XYZ");
        EXPECT_EQ(vpx::join(plain, first, plain), c.flag);
        EXPECT_EQ(str(plain), c.result);
        EXPECT_EQ(console_text(), before);
        EXPECT_EQ(stops([&] { vpx::join_or_stop(17, dest, first, dest); }), c.flag);
        EXPECT_EQ(str(dest), c.result);
        EXPECT_EQ(console_text().substr(before.size()), c.flag ? TOO_LONG : "");
    }
}

TEST_F(StringValues, MidTakesFromTheStartForTheLengthOrToTheEnd) {
    struct Case {
        int start;
        int length;
        const char* result;
    };
    const std::vector<Case> cases = {
        {3, 2, "CD"},     {3, 0, "CDEF"},   {7, 0, ""},  {7, 2, ""},    {1, 0, "ABCDEF"},
        {1, 6, "ABCDEF"}, {5, 9, "EF"},     {6, 1, "F"}, {1, 1, "A"},
    };
    const vpx::StrVal source = value_of("ABCDEF");
    for (const Case& c : cases) {
        SCOPED_TRACE("mid$(ABCDEF, " + std::to_string(c.start) + ", " + std::to_string(c.length) + ")");
        vpx::temp_S = value_of("leftover");
        vpx::StrVal& result = vpx::mid_S(vpx::temp_S, source, c.start, c.length);
        EXPECT_EQ(&result, &vpx::temp_S);
        EXPECT_EQ(str(result), c.result);
    }
    EXPECT_EQ(str(source), "ABCDEF");
    EXPECT_EQ(console_text(), "");
}

TEST_F(StringValues, AscReadsTheFirstCharacterAsASignedByte) {
    struct Case {
        std::string text;
        int code;
    };
    const std::vector<Case> cases = {
        {"", 0},          {"A", 65},       {"AB", 65},     {"~", 126},  {" ", 32},
        {"\xE9", -23},    {"\x80", -128},  {"\xFF", -1},   {"\x7F", 127}, {"\t", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("asc of \"" + c.text + "\"");
        EXPECT_EQ(vpx::asc(value_of(c.text)), c.code);
    }
}

TEST_F(StringValues, ChrGivesOneCharacterAndNothingForCode0) {
    struct Case {
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, ""}, {65, "A"}, {32, " "}, {126, "~"}, {36, "$"}, {97, "a"}, {233, "\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chr$(" + std::to_string(c.code) + ")");
        const vpx::Text v = vpx::chr_S(c.code);
        EXPECT_EQ(vpx::len(v), static_cast<int>(c.text.size()));
        EXPECT_EQ(str(v), c.text);
    }
}

TEST_F(StringValues, StrWritesTheDecimalTextIntoTheLineNumberValue) {
    struct Case {
        int number;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},         {42, "42"},         {-7, "-7"},       {1, "1"},         {10000, "10000"},
        {9, "9"},         {10, "10"},         {99, "99"},       {100, "100"},     {101, "101"},
        {999, "999"},     {1000, "1000"},     {63999, "63999"}, {-100, "-100"},   {2147483647, "2147483647"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vpx::StrVal& result = vpx::str_S(c.number);
        EXPECT_EQ(&result, &vpx::LNR__S); // every call overwrites the same value
        EXPECT_EQ(str(vpx::LNR__S), c.text);
    }
}

TEST_F(StringValues, StrOfNumbersInARowCarriesIntoEveryDigit) {
    // Line numbers come one after the other; a run of them, across every
    // carry, then jumps back and forth and past zero.
    std::vector<long> numbers;
    for (long n = -3; n <= 2100; ++n) numbers.push_back(n);
    for (long n : {63999L, 64000L, 64001L, 7L, 7L, 8L, 100000L, 99999L, 100000L, 0L, 1L}) numbers.push_back(n);
    for (long n : numbers) {
        SCOPED_TRACE(n);
        ASSERT_EQ(str(vpx::str_S(static_cast<int>(n))), std::to_string(n));
    }
}

} // namespace
