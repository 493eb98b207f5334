// The CoCo's numbers and its ROM's arithmetic: a literal read, each operation
// rounded as the ROM rounds it, the sub byte one operation leaves to the
// next, "^" through LOG and EXP, and a number printed as PRINT prints it.
#include <gtest/gtest.h>

#include <string>

#include "core/coco_float.hpp"

namespace {

using vpx::coco::Fault;
using vpx::coco::Machine;
using vpx::coco::Number;
using vpx::coco::from_double;
using vpx::coco::print;
using vpx::coco::to_double;

Number num(double d) { return from_double(d); }

Number read(const char* literal, Fault* fault = nullptr) {
    Machine m;
    m.read(literal);
    if (fault != nullptr) *fault = m.fault();
    return m.value();
}

std::string text(Number n) { return print(n); }

TEST(CocoFloat, TheFormHoldsExactlyItsDoubles) {
    const Number one = Number::packed(0x81, 0x00, 0x00, 0x00, 0x00);
    EXPECT_EQ(one.exponent, 0x81);
    EXPECT_EQ(one.mantissa, 0x80000000u);
    EXPECT_EQ(to_double(one), 1.0);
    EXPECT_EQ(to_double(Number::packed(0x80, 0x80, 0x00, 0x00, 0x00)), -0.5);
    EXPECT_EQ(to_double(Number::packed(0xFF, 0x7F, 0xFF, 0xFF, 0xFF)), 0x1.fffffffep+126); // the largest
    EXPECT_EQ(to_double(Number::packed(0x01, 0x00, 0x00, 0x00, 0x00)), 0x1p-128);         // the smallest
    for (const double d : {1.0, -3.25, 0x1.fffffffep+126, 0x1p-128, 1234567891.0, 4294967295.0, 0xAAAAAAABp-33})
        EXPECT_EQ(to_double(from_double(d)), d);
    EXPECT_EQ(to_double(from_double(4294967297.0)), 4294967298.0); // 33 bits: the half goes up
    EXPECT_TRUE(from_double(0x1p-130).is_zero());
    EXPECT_FALSE(num(-2) == num(2));
    EXPECT_TRUE((Number{} == Number{0, 0x80000000u, true})); // every zero is zero
}

struct Read {
    const char* literal;
    std::uint8_t exponent;
    std::uint32_t mantissa;
};

TEST(CocoFloat, ALiteralIsReadDigitByDigitThenScaledByTens) {
    const Read cases[] = {
        {"1", 0x81, 0x80000000u},
        {"10", 0x84, 0xA0000000u},
        {".5", 0x80, 0x80000000u},
        {".1", 0x7D, 0xCCCCCCCDu},         // 1 / 10, the quotient's next bit rounds up
        {"1.7", 0x81, 0xD999999Au},        // 17 / 10
        {"17E-1", 0x81, 0xD999999Au},
        {"1E3", 0x8A, 0xFA000000u},        // 1 * 10 * 10 * 10
        {"1e3", 0x8A, 0xFA000000u},
        {"4294967295", 0xA0, 0xFFFFFFFFu}, // 32 bits: exact
        {"4294967296", 0xA1, 0x80000000u},
        {"4294967297", 0xA1, 0x80000001u}, // 33 bits: the half goes up
        {"12345678.25", 0x98, 0xBC614E40u},
        {"1.2.3", 0x81, 0x9999999Au},      // the second point ends the number: 1.2
    };
    for (const Read& r : cases) {
        SCOPED_TRACE(r.literal);
        Fault fault;
        const Number n = read(r.literal, &fault);
        EXPECT_EQ(fault, Fault::NONE);
        EXPECT_EQ(n.exponent, r.exponent);
        EXPECT_EQ(n.mantissa, r.mantissa);
        EXPECT_FALSE(n.negative);
    }
    for (const char* zero : {"0", "000", ".", "0.000", "1E-39", "5E-300"}) EXPECT_TRUE(read(zero).is_zero()) << zero;
    for (const char* big : {"1E39", "2E38", "99999999999999999999999999999999999999999", "1E99999"}) {
        Fault fault;
        read(big, &fault);
        EXPECT_EQ(fault, Fault::OVERFLOW) << big;
    }
    Fault fault;
    EXPECT_EQ(text(read("1.7E38", &fault)), "1.7E+38");
    EXPECT_EQ(fault, Fault::NONE);
}

enum class Op { ADD, SUBTRACT, MULTIPLY, DIVIDE, POWER };

struct Operation {
    double left;
    Op op;
    double right;
    Fault fault;
    double result; // exactly
};

Machine operate(double left, Op op, double right) {
    Machine m;
    m.load(num(right));
    switch (op) {
    case Op::ADD: m.add(num(left)); break;
    case Op::SUBTRACT: m.subtract(num(left)); break;
    case Op::MULTIPLY: m.multiply(num(left)); break;
    case Op::DIVIDE: m.divide(num(left)); break;
    case Op::POWER: m.power(num(left)); break;
    }
    return m;
}

TEST(CocoFloat, EachOperationIsRoundedAsTheRomRoundsIt) {
    constexpr Fault OK = Fault::NONE;
    const Operation cases[] = {
        {1, Op::ADD, 1, OK, 2},
        {0, Op::ADD, -7, OK, -7},
        {-7, Op::ADD, 0, OK, -7},
        {1, Op::SUBTRACT, 2, OK, -1},
        {2, Op::SUBTRACT, 2, OK, 0},
        {4294967295.0, Op::ADD, 0.5, OK, 4294967296.0},         // the bit below rounds up
        {4294967295.0, Op::ADD, 0.25, OK, 4294967295.0},
        {4294967295.0, Op::ADD, 2, OK, 4294967298.0},           // a carry: rounded by the bit shifted out
        {4294967295.0, Op::ADD, 1.5, OK, 4294967296.0},
        {4294967295.0, Op::SUBTRACT, 0.5, OK, 4294967295.0},    // 4294967294.5: the half goes up
        {0x1p-128, Op::SUBTRACT, 0x1.000002p-128, OK, 0},       // below the smallest: zero
        {65535, Op::MULTIPLY, 65535, OK, 4294836225.0},
        {4294967295.0, Op::MULTIPLY, 4294967295.0, OK, 0x1.fffffffcp+63},
        {-3, Op::MULTIPLY, 0.5, OK, -1.5},
        {0, Op::MULTIPLY, -1, OK, 0},
        {1, Op::DIVIDE, 3, OK, 0xAAAAAAABp-33},
        {2, Op::DIVIDE, 3, OK, 0xAAAAAAABp-32},
        {-1, Op::DIVIDE, 10, OK, -0xCCCCCCCDp-35},
        {0, Op::DIVIDE, 5, OK, 0},
        {0x1p-128, Op::DIVIDE, 2, OK, 0},
        {1, Op::DIVIDE, 0, Fault::DIVISION_BY_ZERO, 0},
        {0x1.fffffffep+126, Op::MULTIPLY, 2, Fault::OVERFLOW, 0},
        {0x1.fffffffep+126, Op::ADD, 0x1.fffffffep+126, Fault::OVERFLOW, 0},
        {0x1p-100, Op::MULTIPLY, 0x1p-100, OK, 0},
        // "^": EXP(right * LOG(left)), each by the ROM's series
        {0, Op::POWER, 0, OK, 1},
        {7, Op::POWER, 0, OK, 1},
        {0, Op::POWER, 5, OK, 0},
        {3, Op::POWER, 2, OK, 9},
        {2, Op::POWER, 2, OK, 0x80000001p-29},
        {2, Op::POWER, -1, OK, 0xFFFFFFFFp-33},
        {-2, Op::POWER, 3, OK, -0x80000001p-28},  // a whole exponent: the sign by its parity
        {-2, Op::POWER, 2, OK, 0x80000001p-29},
        {-2, Op::POWER, 0.5, Fault::ILLEGAL_ARGUMENT, 0},
        {2, Op::POWER, 127, Fault::OVERFLOW, 0},
        {2, Op::POWER, -200, OK, 0},
    };
    for (const Operation& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " op " + std::to_string(static_cast<int>(c.op)) + " " +
                     std::to_string(c.right));
        const Machine m = operate(c.left, c.op, c.right);
        EXPECT_EQ(m.fault(), c.fault);
        if (c.fault == OK) {
            EXPECT_EQ(to_double(m.value()), c.result);
        }
    }
}

TEST(CocoFloat, PowersAreOffWhereLogAndExpAreOff) {
    // As on the CoCo: 2 ^ 20 is not quite 1048576.
    EXPECT_EQ(text(operate(2, Op::POWER, 20).value()), "1048576.01");
    EXPECT_EQ(text(operate(2, Op::POWER, 40).value()), "1.09951164E+12");
    EXPECT_EQ(text(operate(2, Op::POWER, 0.5).value()), "1.41421356");
    EXPECT_EQ(text(operate(-2, Op::POWER, 3).value()), "-8");
    EXPECT_EQ(text(operate(10, Op::POWER, -2).value()), ".01");
}

TEST(CocoFloat, LogExpAndTheWholePart) {
    auto run = [](double x, void (Machine::*f)()) {
        Machine m;
        m.load(num(x));
        (m.*f)();
        return m;
    };
    EXPECT_EQ(to_double(run(0, &Machine::exp).value()), 1);
    EXPECT_EQ(text(run(1, &Machine::exp).value()), "2.71828183");
    EXPECT_EQ(text(run(-1, &Machine::exp).value()), ".367879441");
    EXPECT_EQ(run(89, &Machine::exp).fault(), Fault::OVERFLOW);
    EXPECT_TRUE(run(-89, &Machine::exp).value().is_zero());
    EXPECT_EQ(text(run(2, &Machine::log).value()), ".693147181");
    EXPECT_EQ(text(run(10, &Machine::log).value()), "2.30258509");
    EXPECT_EQ(text(run(1, &Machine::log).value()), "1.61385904E-10"); // the series leaves a little over
    EXPECT_EQ(run(0, &Machine::log).fault(), Fault::ILLEGAL_ARGUMENT);
    EXPECT_EQ(run(-1, &Machine::log).fault(), Fault::ILLEGAL_ARGUMENT);

    struct Whole {
        double x, whole;
        std::uint8_t low;
    };
    for (const Whole& w : {Whole{2.7, 2, 2}, Whole{-0.5, -1, 0xFF}, Whole{-3, -3, 0xFD}, Whole{0, 0, 0},
                           Whole{0.25, 0, 0}, Whole{-1E-30, -1, 0xFF}, Whole{1E20, 1E20, 0}, Whole{4294967295.0, 4294967295.0, 0xFF}}) {
        Machine m;
        m.load(num(w.x));
        EXPECT_EQ(m.whole_part(), w.low) << w.x;
        EXPECT_EQ(to_double(m.value()), to_double(num(w.whole))) << w.x;
    }
}

TEST(CocoFloat, AnAdditionOfEqualExponentsTakesTheSubByteTheLastOperationLeft) {
    // 1332.20 - (464.756 + 670.630): the sum carries, keeping the bits below
    // it, and the subtraction takes them as the low bits of 1332.20.
    Machine m;
    m.read("1332.20");
    const Number left = m.value();
    m.read("464.756");
    const Number a = m.value();
    m.read("670.630");
    m.add(a);
    m.subtract(left);
    EXPECT_EQ(text(m.value()), "196.814001");
    // The same sum loaded as a stored value has no bits below it.
    Machine n;
    n.read("670.630");
    n.add(a);
    const Number sum = n.value();
    n.load(sum);
    n.subtract(left);
    EXPECT_EQ(text(n.value()), "196.814");
}

struct Printed {
    double value;
    const char* text;
};

TEST(CocoFloat, ANumberIsPrintedAsPrintPrintsIt) {
    const Printed cases[] = {
        {0, "0"},
        {5, "5"},
        {-5, "-5"},
        {1535, "1535"},
        {0.5, ".5"},
        {-0.5, "-.5"},
        {0xAAAAAAABp-33, ".333333333"},
        {0xAAAAAAABp-32, ".666666667"},
        {123456789, "123456789"},
        {999999999, "999999999"},
        {1E9, "1E+09"},
        {1234567891, "1.23456789E+09"},
        {1234567885, "1.23456789E+09"},  // 123456788.5: the half goes up
        {12345678.25, "12345678.3"},
        {1234567.125, "1234567.13"},
        {100000000.5, "100000001"},
        {4294836225.0, "4.29483623E+09"},
        {1E10, "1E+10"},
        {-1E10, "-1E+10"},
        {0xA3D70A3Dp-38, ".01"},
        {0x83126E98p-41, "1E-03"},
        {1.5E-5, "1.5E-05"},
        {0x1.fffffffep+126, "1.70141183E+38"},
        {0x1p-128, "2.93873588E-39"},
        // 3 * 2^-33 is 3.4924596548E-10; its nine digits come from nine
        // multiplications by ten, each rounded, and the last rounds up.
        {0x3p-33, "3.49245966E-10"},
    };
    for (const Printed& p : cases) EXPECT_EQ(text(num(p.value)), p.text) << p.value;
}

} // namespace
