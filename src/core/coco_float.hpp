// The CoCo's numbers and its ROM's arithmetic on them: the five-byte form
// (an exponent byte, a 32-bit mantissa and a sign), the operations as Color
// BASIC and Extended Color BASIC do them, each rounded as the ROM rounds, the
// reading of a decimal literal and the printing of a number. A #CONSTANT
// value computed here is the value the CoCo computes from the same
// expression, and it is written as the CoCo's PRINT writes it.
//
// The ROM's accumulator has a ninth byte below its mantissa, the sub byte,
// which one operation can leave to the next: an addition of two numbers of
// the same exponent takes it as the low bits of its left operand. The
// machine below keeps it, so that the operations of one expression must be
// done on one machine in the order the CoCo does them (left operand, right
// operand, operator).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vpx::coco {

// A number: value = mantissa * 2^(exponent - 160), the mantissa's top bit
// set; exponent 0 is zero (its mantissa and sign mean nothing).
struct Number {
    std::uint8_t exponent = 0;
    std::uint32_t mantissa = 0;
    bool negative = false;

    bool is_zero() const { return exponent == 0; }
    // The five bytes of the ROM's tables: exponent, then the mantissa with
    // the sign in place of its top bit.
    static constexpr Number packed(std::uint8_t e, std::uint8_t m0, std::uint8_t m1, std::uint8_t m2, std::uint8_t m3) {
        return {e, (std::uint32_t{m0} | 0x80u) << 24 | std::uint32_t{m1} << 16 | std::uint32_t{m2} << 8 | m3,
                (m0 & 0x80) != 0};
    }
};

bool operator==(const Number& a, const Number& b);

// Exact: every number of the CoCo is a double.
double to_double(Number n);
// The nearest number (halves away from zero); below the smallest, zero;
// beyond the largest, the largest of that sign.
Number from_double(double d);

// What stops a computation, as the ROM's errors do.
enum class Fault {
    NONE,
    OVERFLOW,          // ?OV ERROR: beyond 1.70141183E+38
    DIVISION_BY_ZERO,  // ?/0 ERROR
    ILLEGAL_ARGUMENT,  // ?FC ERROR: the logarithm of a number not above zero (a negative base with an exponent not whole)
};

class Machine {
public:
    Number value() const { return {a_.exponent, a_.mantissa, a_.negative}; }
    Fault fault() const { return fault_; }

    // The accumulator takes a stored value (a variable's), its sub byte cleared.
    void load(Number n);
    // A decimal literal, as the ROM reads one: digits, a point, digits, an
    // exponent ("E", a sign, digits); the reading stops at anything else.
    // Each digit multiplies what is read by ten and adds itself; then the
    // value is multiplied or divided by ten once for each power of ten that
    // the exponent and the digits after the point ask, each step rounded.
    void read(std::string_view literal);

    // The operators: the accumulator holds the right operand and takes the
    // result; `left` is the operand the CoCo took from its stack.
    void negate(); // unary minus
    void add(Number left);
    void subtract(Number left);
    void multiply(Number left);
    void divide(Number left);
    // left ^ accumulator, as Extended Color BASIC does it: EXP(accumulator *
    // LOG(left)) by the ROM's series, a negative left only with a whole
    // exponent (the sign then by its parity); anything ^ 0 is 1 and 0 ^
    // anything else 0.
    void power(Number left);

    // The ROM's own routines, for the tests.
    void log();
    void exp();
    // The whole part (INT) below the accumulator; the low byte of the
    // result's two's complement, which EXP and "^" read.
    std::uint8_t whole_part();

private:
    struct Reg {
        std::uint8_t exponent = 0;
        std::uint32_t mantissa = 0;
        bool negative = false;
    };
    static Reg reg(Number n) { return {n.exponent, n.mantissa, n.negative}; }

    bool stopped() const { return fault_ != Fault::NONE; }
    void stop(Fault f) {
        if (fault_ == Fault::NONE) fault_ = f;
    }
    void zero() {
        a_.exponent = 0;
        a_.negative = false;
    }
    void normalize();
    void round();
    void add_reg(Reg left);
    void multiply_reg(Reg right);
    void divide_reg(Reg left, bool negative);
    bool exponent_of_product(int sum);
    void times_ten();
    void divide_by_ten();
    void add_small(int k);
    void polynomial(const Number* coefficients, int count);
    void odd_polynomial(const Number* coefficients, int count);

    Reg a_;                 // the accumulator (FPA0)
    std::uint8_t sub_ = 0;  // its sub byte
    Fault fault_ = Fault::NONE;

    friend std::string print(Number n);
};

// The number as the ROM's PRINT writes it, without the blank before a
// number not below zero: nine significant digits (the ninth rounded by
// adding .5), the trailing zeros dropped, no 0 before the point, and the
// exponent form (1.5E-05, 1E+09) below .01 and from 1E+09 up.
std::string print(Number n);

} // namespace vpx::coco
