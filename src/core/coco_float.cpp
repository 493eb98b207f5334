#include "core/coco_float.hpp"

#include <cmath>

namespace vpx::coco {

namespace {

// Constants of the ROM, byte for byte as its tables hold them.
constexpr Number ONE = Number::packed(0x81, 0x00, 0x00, 0x00, 0x00);
constexpr Number TEN = Number::packed(0x84, 0x20, 0x00, 0x00, 0x00);
constexpr Number HALF = Number::packed(0x80, 0x00, 0x00, 0x00, 0x00);
constexpr Number MINUS_HALF = Number::packed(0x80, 0x80, 0x00, 0x00, 0x00);
constexpr Number BILLION = Number::packed(0x9E, 0x6E, 0x6B, 0x28, 0x00);       // 1E+09
constexpr Number NINE_NINES = Number::packed(0x9E, 0x6E, 0x6B, 0x27, 0xFD);    // 999999999 (999999999.25)
constexpr Number EIGHT_NINES = Number::packed(0x9B, 0x3E, 0xBC, 0x1F, 0xFD);   // 99999999.9 (99999999.90625)
constexpr Number ROOT_HALF = Number::packed(0x80, 0x35, 0x04, 0xF3, 0x34);     // 1/SQR(2)
constexpr Number ROOT_TWO = Number::packed(0x81, 0x35, 0x04, 0xF3, 0x34);      // SQR(2)
constexpr Number LN_TWO = Number::packed(0x80, 0x31, 0x72, 0x17, 0xF8);        // LN(2)
constexpr Number LOG2_E = Number::packed(0x81, 0x38, 0xAA, 0x3B, 0x29);        // 1/LN(2), 1.44269504
// LOG: (2/7, 2/5, 2/3, 2/1) / LN(2), the series of LN in (X-1)/(X+1) in base 2.
constexpr Number LOG_SERIES[] = {
    Number::packed(0x7F, 0x5E, 0x56, 0xCB, 0x79),
    Number::packed(0x80, 0x13, 0x9B, 0x0B, 0x64),
    Number::packed(0x80, 0x76, 0x38, 0x93, 0x16),
    Number::packed(0x82, 0x38, 0xAA, 0x3B, 0x20),
};
// EXP: 2^X for X from 0 to 1, 1/(n! * (1/LN(2))^n) for n from 7 down to 0.
constexpr Number EXP_SERIES[] = {
    Number::packed(0x71, 0x34, 0x58, 0x3E, 0x56), Number::packed(0x74, 0x16, 0x7E, 0xB3, 0x1B),
    Number::packed(0x77, 0x2F, 0xEE, 0xE3, 0x85), Number::packed(0x7A, 0x1D, 0x84, 0x1C, 0x2A),
    Number::packed(0x7C, 0x63, 0x59, 0x58, 0x0A), Number::packed(0x7E, 0x75, 0xFD, 0xE7, 0xC6),
    Number::packed(0x80, 0x31, 0x72, 0x18, 0x10), Number::packed(0x81, 0x00, 0x00, 0x00, 0x00),
};

constexpr std::uint32_t TOP = 0x80000000u;

// Whether a is above b, both not below zero.
bool above(Number a, Number b) {
    if (a.exponent != b.exponent) return a.exponent > b.exponent;
    if (a.exponent == 0) return false;
    return a.mantissa > b.mantissa;
}

} // namespace

bool operator==(const Number& a, const Number& b) {
    if (a.is_zero() || b.is_zero()) return a.is_zero() && b.is_zero();
    return a.exponent == b.exponent && a.mantissa == b.mantissa && a.negative == b.negative;
}

double to_double(Number n) {
    if (n.is_zero()) return 0;
    const double v = std::ldexp(static_cast<double>(n.mantissa), n.exponent - 160);
    return n.negative ? -v : v;
}

Number from_double(double d) {
    if (d == 0 || std::isnan(d)) return {};
    const bool negative = d < 0;
    int e = 0;
    const double m = std::frexp(std::fabs(d), &e); // [0.5, 1)
    double scaled = std::floor(std::ldexp(m, 32) + 0.5);
    if (scaled >= 4294967296.0) {
        scaled = 2147483648.0;
        ++e;
    }
    const int exponent = e + 128;
    if (exponent < 1) return {};
    if (exponent > 255) return {255, 0xFFFFFFFFu, negative};
    return {static_cast<std::uint8_t>(exponent), static_cast<std::uint32_t>(scaled), negative};
}

// ---- the accumulator's own steps

// The sub byte's top bit rounds the mantissa up; the rest of it is dropped.
void Machine::round() {
    const bool up = (sub_ & 0x80) != 0;
    sub_ = 0;
    if (!up) return;
    if (++a_.mantissa != 0) return;
    // 0.FFFFFFFF rounded up: 1, one more in the exponent.
    if (a_.exponent == 255) {
        stop(Fault::OVERFLOW);
        return;
    }
    ++a_.exponent;
    a_.mantissa = TOP;
}

// Mantissa and sub byte shifted left until the mantissa's top bit is set
// (whole bytes first), the exponent lowered as many times; zero when nothing
// is left or the exponent would reach zero; then rounded.
void Machine::normalize() {
    std::uint64_t v = (std::uint64_t{a_.mantissa} << 8) | sub_; // 40 bits
    int shifts = 0;
    while ((v >> 32) == 0) {
        v = (v << 8) & 0xFFFFFFFFFFull;
        shifts += 8;
        if (shifts == 40) {
            a_.mantissa = 0;
            sub_ = 0;
            zero();
            return;
        }
    }
    while ((v & 0x8000000000ull) == 0) {
        v <<= 1;
        ++shifts;
    }
    a_.mantissa = static_cast<std::uint32_t>(v >> 8);
    sub_ = static_cast<std::uint8_t>(v);
    if (a_.exponent <= shifts) {
        zero();
        return;
    }
    a_.exponent = static_cast<std::uint8_t>(a_.exponent - shifts);
    round();
}

// left + accumulator. The operand of the lower exponent is shifted right to
// the other's, the 8 bits below its mantissa kept (with equal exponents the
// left one's are the sub byte that the last operation left). Alike signs add:
// a carry shifts the sum right and rounds it by the bit shifted out. Unlike
// signs subtract in 40 bits; a result below zero has its mantissa negated
// (its sub byte kept), and it is normalized.
void Machine::add_reg(Reg left) {
    if (stopped()) return;
    if (a_.exponent == 0) {
        a_ = left;
        sub_ = 0;
        return;
    }
    if (left.exponent == 0) return;
    const bool unlike = left.negative != a_.negative;
    std::uint32_t shifted = 0; // the operand aligned,
    std::uint8_t below = 0;    // and its 8 bits below
    std::uint32_t other = 0;
    const int d = left.exponent - a_.exponent;
    auto align = [&](std::uint32_t m, int by) {
        if (by >= 40) return;
        const std::uint64_t v = (std::uint64_t{m} << 8) >> by;
        shifted = static_cast<std::uint32_t>(v >> 8);
        below = static_cast<std::uint8_t>(v);
    };
    if (d == 0) {
        shifted = left.mantissa;
        below = sub_;
        other = a_.mantissa;
    } else if (d > 0) {
        align(a_.mantissa, d);
        other = left.mantissa;
        a_.exponent = left.exponent;
        a_.negative = left.negative;
    } else {
        align(left.mantissa, -d);
        other = a_.mantissa;
    }
    if (!unlike) {
        const std::uint64_t sum = std::uint64_t{other} + shifted;
        sub_ = below;
        if (sum >> 32) {
            // The carry: one more in the exponent, the sum shifted right and
            // rounded by the bit shifted out; the sub byte stays as it was.
            if (a_.exponent == 255) {
                stop(Fault::OVERFLOW);
                return;
            }
            ++a_.exponent;
            a_.mantissa = static_cast<std::uint32_t>(sum >> 1);
            if ((sum & 1) != 0 && ++a_.mantissa == 0) {
                if (a_.exponent == 255) {
                    stop(Fault::OVERFLOW);
                    return;
                }
                ++a_.exponent;
                a_.mantissa = TOP;
            }
            return;
        }
        a_.mantissa = static_cast<std::uint32_t>(sum);
        round();
        return;
    }
    const std::uint64_t minuend = std::uint64_t{other} << 8;
    const std::uint64_t subtrahend = (std::uint64_t{shifted} << 8) | below;
    const std::uint64_t v = (minuend - subtrahend) & 0xFFFFFFFFFFull;
    a_.mantissa = static_cast<std::uint32_t>(v >> 8);
    sub_ = static_cast<std::uint8_t>(v);
    if (minuend < subtrahend) {
        a_.negative = !a_.negative;
        a_.mantissa = ~a_.mantissa + 1;
    }
    normalize();
}

// The exponent of a product from the sum of the two exponents: under 128
// is zero, from 384 up an overflow. False when the result is settled so.
bool Machine::exponent_of_product(int sum) {
    if (sum < 128) {
        zero();
        return false;
    }
    if (sum >= 384) {
        stop(Fault::OVERFLOW);
        return false;
    }
    a_.exponent = static_cast<std::uint8_t>(sum - 128);
    return true;
}

// accumulator * right: the mantissas' product cut to its top 40 bits (the
// ROM adds the partial products a byte at a time and keeps 40 bits), then
// normalized and rounded.
void Machine::multiply_reg(Reg right) {
    if (stopped()) return;
    if (a_.exponent == 0) return;
    if (right.exponent == 0) {
        zero();
        return;
    }
    const bool negative = a_.negative != right.negative;
    if (!exponent_of_product(a_.exponent + right.exponent)) return;
    a_.negative = a_.exponent == 0 ? false : negative;
    const std::uint64_t product = std::uint64_t{a_.mantissa} * right.mantissa;
    const std::uint64_t top = product >> 24;
    a_.mantissa = static_cast<std::uint32_t>(top >> 8);
    sub_ = static_cast<std::uint8_t>(top);
    normalize();
}

// left / accumulator: 34 bits of quotient by shifts and subtractions, the
// two past the mantissa in the sub byte's top (a set bit after them), then
// normalized and rounded.
void Machine::divide_reg(Reg left, bool negative) {
    if (stopped()) return;
    if (a_.exponent == 0) {
        stop(Fault::DIVISION_BY_ZERO);
        return;
    }
    if (left.exponent == 0) {
        zero();
        return;
    }
    const int sum = left.exponent + ((256 - a_.exponent) & 0xFF);
    const std::uint32_t divisor = a_.mantissa;
    if (sum < 128) {
        zero();
        return;
    }
    if (sum >= 384) {
        stop(Fault::OVERFLOW);
        return;
    }
    int exponent = sum - 128;
    // At exponent 0 the ROM has made the accumulator zero, its sign too, and
    // goes on from there.
    a_.negative = exponent == 0 ? false : negative;
    ++exponent;
    if (exponent == 256) {
        stop(Fault::OVERFLOW);
        return;
    }
    a_.exponent = static_cast<std::uint8_t>(exponent);
    std::uint64_t rest = left.mantissa;
    std::uint64_t quotient = 0;
    for (int bit = 0; bit < 34; ++bit) {
        const bool set = rest >= divisor;
        if (set) rest -= divisor;
        rest <<= 1;
        quotient = (quotient << 1) | (set ? 1 : 0);
    }
    a_.mantissa = static_cast<std::uint32_t>(quotient >> 2);
    sub_ = static_cast<std::uint8_t>(((quotient & 3) << 6) | 0x20);
    normalize();
}

// Ten times: the number plus itself shifted right twice (under an exponent
// two higher), then the exponent one higher.
void Machine::times_ten() {
    if (stopped() || a_.exponent == 0) return;
    if (a_.exponent > 253) {
        stop(Fault::OVERFLOW);
        return;
    }
    Reg four_times = a_;
    four_times.exponent = static_cast<std::uint8_t>(a_.exponent + 2);
    add_reg(four_times);
    if (stopped()) return;
    if (a_.exponent == 255) {
        stop(Fault::OVERFLOW);
        return;
    }
    ++a_.exponent;
}

// A tenth: a division by the constant 10, its result taken as positive.
void Machine::divide_by_ten() {
    if (stopped()) return;
    const Reg number = a_;
    load(TEN);
    divide_reg(number, false);
}

// The accumulator plus a whole number from -128 to 127.
void Machine::add_small(int k) {
    const Reg held = a_;
    load({});
    if (k != 0) {
        const int size = k < 0 ? -k : k;
        int shifts = 0;
        std::uint32_t m = static_cast<std::uint32_t>(size) << 24;
        while ((m & TOP) == 0) {
            m <<= 1;
            ++shifts;
        }
        a_ = {static_cast<std::uint8_t>(0x88 - shifts), m, k < 0};
    }
    add_reg(held);
}

// ((c0 * X + c1) * X + c2) ... + c(n-1), X the accumulator.
void Machine::polynomial(const Number* coefficients, int count) {
    const Reg x = a_;
    multiply_reg(reg(coefficients[0]));
    for (int i = 1; i < count; ++i) {
        add_reg(reg(coefficients[i]));
        if (i + 1 < count) multiply_reg(x);
    }
}

// X * P(X * X), P the polynomial above.
void Machine::odd_polynomial(const Number* coefficients, int count) {
    const Reg x = a_;
    multiply_reg(x);
    polynomial(coefficients, count);
    multiply_reg(x);
}

// ---- what the evaluation does

void Machine::load(Number n) {
    a_ = reg(n);
    sub_ = 0;
}

void Machine::read(std::string_view t) {
    if (stopped()) return;
    a_ = {};
    int after_point = 0;
    bool point = false;
    int exponent = 0;
    std::size_t i = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            if (point) ++after_point;
            times_ten();
            add_small(c - '0');
            if (stopped()) return;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            negative = t[i] == '-';
            ++i;
        }
        // The ROM keeps the exponent in a byte; here it is bounded instead
        // (from a few hundred on, the value is zero or an overflow anyway).
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
        if (negative) exponent = -exponent;
    }
    int scale = exponent - after_point;
    for (; scale > 0 && !stopped(); --scale) times_ten();
    for (; scale < 0 && !stopped(); ++scale) {
        divide_by_ten();
        if (a_.exponent == 0) break; // a tenth of zero is zero
    }
}

void Machine::negate() {
    if (a_.exponent != 0) a_.negative = !a_.negative;
}

void Machine::add(Number left) { add_reg(reg(left)); }

void Machine::subtract(Number left) {
    a_.negative = !a_.negative;
    add_reg(reg(left));
}

void Machine::multiply(Number left) { multiply_reg(reg(left)); }

void Machine::divide(Number left) { divide_reg(reg(left), left.negative != a_.negative); }

std::uint8_t Machine::whole_part() {
    if (a_.exponent >= 0xA0) {
        // Whole already; its low byte is the mantissa's when nothing stands
        // after it (else an even number).
        return a_.exponent == 0xA0 ? static_cast<std::uint8_t>(a_.mantissa) : 0;
    }
    std::int64_t whole = 0;
    if (a_.exponent != 0) {
        const int shift = 0xA0 - a_.exponent;
        const std::int64_t signed_mantissa = a_.negative ? -std::int64_t{a_.mantissa} : std::int64_t{a_.mantissa};
        whole = shift >= 40 ? (signed_mantissa < 0 ? -1 : 0) : (signed_mantissa >> shift); // towards minus infinity
    }
    const auto low = static_cast<std::uint8_t>(static_cast<std::uint64_t>(whole));
    a_.negative = whole < 0;
    a_.mantissa = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
    a_.exponent = 0xA0;
    sub_ = 0;
    normalize();
    return low;
}

// LN(X) = (LOG2(M * SQR(2)) - 1/2 + E) * LN(2) for X = M * 2^E, M from .5 to
// 1, LOG2(M * SQR(2)) by the series in T = 1 - SQR(2) / (M + 1/SQR(2)).
void Machine::log() {
    if (stopped()) return;
    if (a_.exponent == 0 || a_.negative) {
        stop(Fault::ILLEGAL_ARGUMENT);
        return;
    }
    const int e = a_.exponent - 0x80;
    a_.exponent = 0x80;
    add_reg(reg(ROOT_HALF));
    divide_reg(reg(ROOT_TWO), a_.negative != ROOT_TWO.negative);
    a_.negative = !a_.negative;
    add_reg(reg(ONE));
    odd_polynomial(LOG_SERIES, 4);
    add_reg(reg(MINUS_HALF));
    add_small(e);
    multiply_reg(reg(LN_TWO));
}

// EXP(X) = 2^(X/LN(2)): 2 to the whole part by the exponent, to the rest by
// the series.
void Machine::exp() {
    if (stopped()) return;
    multiply_reg(reg(LOG2_E));
    if (stopped()) return;
    const Reg x = a_;
    if (a_.exponent >= 0x88) {
        // 128 and more: an overflow; -128 and less: zero.
        if (a_.negative) zero();
        else stop(Fault::OVERFLOW);
        return;
    }
    const std::uint8_t whole = whole_part();
    const int power = (whole + 0x81) & 0xFF;
    if (power == 0) {
        stop(Fault::OVERFLOW);
        return;
    }
    a_.negative = !a_.negative;
    add_reg(x); // the part after the point
    polynomial(EXP_SERIES, 8);
    if (stopped()) return;
    if (power - 1 == 0) {
        zero();
        return;
    }
    if (a_.exponent == 0) return;
    if (!exponent_of_product(power - 1 + a_.exponent)) return;
    a_.negative = false;
}

void Machine::power(Number left) {
    if (stopped()) return;
    if (a_.exponent == 0) {
        // X ^ 0 = EXP(0) = 1.
        exp();
        return;
    }
    if (left.exponent == 0) {
        zero();
        return;
    }
    const Reg exponent = a_;
    bool odd = false;
    Reg base = reg(left);
    if (left.negative) {
        const std::uint8_t low = whole_part();
        if (value() == Number{exponent.exponent, exponent.mantissa, exponent.negative}) {
            base.negative = false;
            odd = (low & 1) != 0;
        }
    }
    a_ = base;
    sub_ = 0;
    log();
    multiply_reg(exponent);
    exp();
    if (odd) negate();
}

std::string print(Number n) {
    if (n.is_zero()) return "0";
    std::string out;
    if (n.negative) out.push_back('-');
    Machine m;
    m.load({n.exponent, n.mantissa, false});
    // Nine digits before the point, the power of ten counted.
    int power = 0;
    if (m.a_.exponent <= 0x80) {
        m.multiply_reg(Machine::reg(BILLION));
        power = -9;
    }
    for (;;) {
        if (above(m.value(), NINE_NINES)) {
            m.divide_by_ten();
            ++power;
            continue;
        }
        while (!above(m.value(), EIGHT_NINES)) {
            m.times_ten();
            --power;
        }
        break;
    }
    m.add_reg(Machine::reg(HALF));
    const std::uint32_t whole = m.a_.mantissa >> (0xA0 - m.a_.exponent);
    char digits[9];
    std::uint32_t rest = whole;
    for (int i = 8; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    const int places = power + 10; // the digits before the point, plus one
    const bool exponent_form = places < 0 || places >= 11;
    const int before_point = exponent_form ? 1 : places - 1;
    const std::size_t start = out.size();
    if (before_point <= 0) {
        out.push_back('.');
        if (before_point < 0) out.push_back('0');
    }
    for (int i = 0; i < 9; ++i) {
        out.push_back(digits[i]);
        if (i + 1 == before_point) out.push_back('.');
    }
    while (out.size() > start && out.back() == '0') out.pop_back();
    if (out.size() > start && out.back() == '.') out.pop_back();
    if (exponent_form) {
        const int e = power + 8;
        const int size = e < 0 ? -e : e;
        out.push_back('E');
        out.push_back(e < 0 ? '-' : '+');
        out.push_back(static_cast<char>('0' + size / 10));
        out.push_back(static_cast<char>('0' + size % 10));
    }
    return out;
}

} // namespace vpx::coco
