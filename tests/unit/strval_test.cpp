// String values: the 256-character rule of join and let, the exact overflow
// reports of the statements' assignments, and the small operations mid$, asc,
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

TEST_F(StringValues, JoinHoldsAtMost256CharactersAndReportsTheOverflow) {
    struct Case {
        const char* what;
        Form form;
        int stmt;
        int first_len;
        int second_len;
        int flag;
        int dest_len;      // length the destination is left with
        int shown_first;   // characters of the joined text shown as first operand (append)
    };
    const std::vector<Case> cases = {
        {"200 + 56 fills the value exactly", Form::APPEND, 132, 200, 56, 0, 256, 0},
        {"200 + 57 is one too many", Form::APPEND, 132, 200, 57, 1, 257, 257},
        {"200 + 100 stops after the 258th character", Form::APPEND, 423, 200, 100, 1, 258, 258},
        {"256 + 1", Form::APPEND, 161, 256, 1, 1, 257, 257},
        {"256 + 0", Form::APPEND, 161, 256, 0, 0, 256, 0},
        {"0 + 256 into a third value", Form::SEPARATE, 336, 0, 256, 0, 256, 0},
        {"200 + 57 into a third value", Form::SEPARATE, 336, 200, 57, 1, 257, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = console_text();
        const std::string first = letters(c.first_len, 'a');
        const std::string second = letters(c.second_len, 'A');
        const vpx::StrVal operand = value_of(second);
        vpx::StrVal dest;
        int flag;
        std::string expected;
        if (c.form == Form::APPEND) {
            vpx::StrVal plain = value_of(first);
            EXPECT_EQ(vpx::join(plain, plain, operand), c.flag);
            EXPECT_EQ(plain.len, c.dest_len);
            EXPECT_EQ(console_text(), before); // join itself prints nothing
            dest = value_of(first);
            flag = stops([&] { vpx::join_or_stop(c.stmt, dest, dest, operand); });
            if (c.flag)
                expected = std::to_string(c.stmt) + " string overflow " +
                           (first + second).substr(0, static_cast<std::size_t>(c.shown_first)) + "\n" +
                           second + "\n";
        } else {
            const vpx::StrVal source = value_of(first);
            vpx::StrVal plain = value_of("old text");
            EXPECT_EQ(vpx::join(plain, source, operand), c.flag);
            EXPECT_EQ(plain.len, c.dest_len);
            EXPECT_EQ(console_text(), before);
            dest = value_of("old text");
            flag = stops([&] { vpx::join_or_stop(c.stmt, dest, source, operand); });
            if (c.flag) expected = std::to_string(c.stmt) + " string overflow " + first + "\n" + second + "\n";
        }
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(dest.len, c.dest_len);
        EXPECT_EQ(str(dest), (first + second).substr(0, static_cast<std::size_t>(c.dest_len)));
        EXPECT_EQ(console_text().substr(before.size()), expected);
    }
}

TEST_F(StringValues, LetHoldsAtMost256CharactersAndReportsTheSourceWithANewline) {
    struct Case {
        int stmt;
        int length;
        int flag;
    };
    const std::vector<Case> cases = {{325, 0, 0}, {325, 1, 0}, {530, 256, 0}, {530, 257, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("let of " + std::to_string(c.length) + " characters");
        const std::string before = console_text();
        const std::string text = letters(c.length, 'k');
        vpx::StrVal dest = value_of("previous");
        vpx::StrVal plain = value_of("previous");
        EXPECT_EQ(vpx::let(plain, value_of(text)), c.flag);
        EXPECT_EQ(str(plain), text);
        EXPECT_EQ(console_text(), before);
        const int flag = stops([&] { vpx::let_or_stop(c.stmt, dest, value_of(text)); });
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(str(dest), text);
        EXPECT_EQ(console_text().substr(before.size()),
                  c.flag ? std::to_string(c.stmt) + " string overflow " + text + "\n" : "");
    }
}

TEST_F(StringValues, FailedAssignmentOfAStatementStopsTheRunWithStatus1) {
    // The assignments of the translator's statements behave like join and let
    // and end the run when those fail.
    const std::string a200 = letters(200, 'a');
    const std::string u57 = letters(57, 'A');
    const std::string k257 = letters(257, 'k');
    std::string order;
    while (order.size() < 258) order += "AB";
    struct Case {
        const char* what;
        std::string dest_before;
        std::function<void(vpx::StrVal&)> assign;
        bool stops;
        std::string dest_after;
        std::string console;
    };
    const std::vector<Case> cases = {
        {"let of 257", "old", [&](vpx::StrVal& d) { vpx::let_or_stop(114, d, value_of(k257)); }, true, k257,
         "114 string overflow " + k257 + "\n"},
        {"let of 256", "old", [&](vpx::StrVal& d) { vpx::let_or_stop(530, d, value_of(letters(256, 'z'))); },
         false, letters(256, 'z'), ""},
        {"let of a value to itself", "SAME", [](vpx::StrVal& d) { vpx::let_or_stop(530, d, d); }, false, "SAME",
         ""},
        {"append of 57 to 200", a200,
         [&](vpx::StrVal& d) { vpx::join_or_stop(444, d, d, value_of(u57)); }, true, a200 + u57,
         "444 string overflow " + a200 + u57 + "\n" + u57 + "\n"},
        {"append of 56 to 200", a200,
         [&](vpx::StrVal& d) { vpx::join_or_stop(444, d, d, value_of(letters(56, 'A'))); }, false,
         a200 + letters(56, 'A'), ""},
        {"join into a third value", "old",
         [](vpx::StrVal& d) { vpx::join_or_stop(218, d, value_of("A"), value_of("B")); }, false, "AB", ""},
        {"join into its own second operand after an empty first", "XYZ",
         [](vpx::StrVal& d) { vpx::join_or_stop(17, d, vpx::StrVal{}, d); }, false, "", ""},
        {"join into its own second operand", "XYZ",
         [](vpx::StrVal& d) { vpx::join_or_stop(17, d, value_of("AB"), d); }, true, order,
         "17 string order AB\n" + order + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = console_text();
        vpx::StrVal dest = value_of(c.dest_before);
        int status = -1;
        try {
            c.assign(dest);
        } catch (const vpx::RunStop& stop) {
            status = stop.status;
        }
        EXPECT_EQ(status, c.stops ? 1 : -1);
        EXPECT_EQ(str(dest), c.dest_after);
        EXPECT_EQ(console_text().substr(before.size()), c.console);
    }
}

TEST_F(StringValues, JoinIntoItsOwnSecondOperandIsAStringOrderFailure) {
    struct Case {
        const char* first;
        int flag;
        std::string result;
    };
    std::string repeated;
    while (repeated.size() < 258) repeated += "ABCDE";
    repeated.resize(258); // 51 times ABCDE, then ABC
    const std::vector<Case> cases = {
        {"", 0, ""},                 // the destination simply becomes empty
        {"ABCDE", 1, repeated},      // the first operand repeats until 258 characters stand
    };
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
        EXPECT_EQ(console_text().substr(before.size()),
                  c.flag ? std::string("17 string order ") + c.first + "\n" + c.result + "\n" : "");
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
        const vpx::StrVal& v = vpx::chr_S(c.code);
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
