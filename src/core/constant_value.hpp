// The value of a #CONSTANT definition: an expression of numbers, earlier
// constants and quoted strings, computed once with the CoCo's order of
// operators and in its own numbers and arithmetic (core/coco_float), and a
// computed number written as the CoCo prints it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vpx {

// The largest number the CoCo holds (a 32-bit mantissa, exponent 127).
inline constexpr double COCO_LARGEST = 0x1.fffffffep+126; // 2^127 - 2^95, 1.70141183E+38

// The parentheses a value may nest, one inside the other.
inline constexpr int NESTING_LIMIT = 200;

// An earlier constant, as a definition's value names it.
struct KnownConstant {
    bool found = false;
    bool is_string = false;
    double number = 0;
    std::string_view text; // a string constant's text, without its quotes
};

enum class ValueFault {
    NONE,
    NOT_A_VALUE,  // nothing, a name that is no earlier constant, two values side by side, a missing operand or parenthesis
    OUT_OF_RANGE, // beyond the CoCo's range
    DIVIDE_BY_ZERO, // a division by zero (0 ^ a negative number too)
    TOO_DEEP,     // parentheses nested more than NESTING_LIMIT deep
};

struct ConstantValue {
    ValueFault fault = ValueFault::NONE;
    bool is_string = false;
    bool one_literal = false; // one number (with the sign written right before it), &H or &O literal, or quoted string
    bool negative = false;    // a computed number below zero
    double number = 0;        // a number's value (exactly the CoCo's)
    std::string text;         // a computed value as it is written: "-5", ".5", "\"AB\""
};

// The value of `text` (the definition after its "="). `lookup` is called with
// a name in upper case (with its "$"); `quoted` holds the texts of the quoted
// strings of the value as the line's scan made them, with their quotes, in
// their order (a string beyond them is taken as written).
ConstantValue constant_value(std::string_view text, const std::function<KnownConstant(std::string_view)>& lookup,
                             std::span<const std::string> quoted);

// A number as the CoCo prints it, without the blank before a positive one:
// at most nine significant digits, no leading zero, exponent form for 1E+09
// and over or under .01 in size. The value is first made the nearest number
// the CoCo holds.
std::string coco_number(double value);

} // namespace vpx
