// The character codes the translator tests, and its character classes.
#pragma once

namespace vpx {

inline constexpr int ASC_TAB = 9;
inline constexpr int ASC_BLANK = 32;
inline constexpr int ASC_DOUBLE_QUOTE = 34;
inline constexpr int ASC_POUND = 35;
inline constexpr int ASC_DOLLAR = 36;
inline constexpr int ASC_AMPERSAND = 38;
inline constexpr int ASC_SINGLE_QUOTE = 39;
inline constexpr int ASC_PLUS = 43;
inline constexpr int ASC_MINUS = 45;
inline constexpr int ASC_PERIOD = 46;
inline constexpr int ASC_COLON = 58;
inline constexpr int ASC_SEMICOLON = 59;
inline constexpr int ASC_EQUALS = 61;
inline constexpr int ASC_UNDERSCORE = 95;
inline constexpr int ASC_TILDE = 126;
inline constexpr int ASC_CASE_OFFSET = 32;

constexpr bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

} // namespace vpx
