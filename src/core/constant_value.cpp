#include "core/constant_value.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/strval.hpp"

namespace vpx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '~'; }
int hex_digit(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

enum class Kind { END, NUMBER, NAME, STRING, OP, BAD };

struct Token {
    Kind kind = Kind::END;
    char op = 0;            // + - * / ^ ( )
    std::size_t start = 0;  // where it stands in the text
    std::size_t end = 0;    // one past its last character
    double number = 0;
    std::string name;       // upper case
    std::string string;     // a quoted string's text, without its quotes
};

// The end of a decimal number that starts at `at` (a digit or a point
// followed by a digit or not): digits, a point, digits, an exponent.
std::size_t number_end(std::string_view t, std::size_t at) {
    std::size_t i = at;
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-') && j + 1 < t.size() && is_digit(t[j + 1])) ++j;
        while (j < t.size() && is_digit(t[j])) ++j;
        i = j;
    }
    return i;
}

double decimal_value(std::string_view t) {
    std::string s(t);
    for (char& c : s)
        if (c == 'e') c = 'E';
    // "1E" and "1E+" read as 1 (strtod would stop there too); "." alone is 0.
    return std::strtod(s.c_str(), nullptr);
}

class Parser {
public:
    Parser(std::string_view text, const std::function<KnownConstant(std::string_view)>& lookup,
           std::span<const std::string> quoted)
        : t_(text), lookup_(lookup), quoted_(quoted) {
        lex();
    }

    ConstantValue run() {
        ConstantValue v;
        const std::vector<Token>& k = tokens_;
        if (k.size() == 1 && k[0].kind == Kind::END) {
            v.fault = ValueFault::NOT_A_VALUE;
            return v;
        }
        Val r = sum();
        if (!bad_ && tokens_[at_].kind != Kind::END) bad_ = true;
        if (bad_) {
            v.fault = ValueFault::NOT_A_VALUE;
            return v;
        }
        v.is_string = r.is_string;
        if (range_) {
            v.fault = ValueFault::OUT_OF_RANGE;
            return v;
        }
        // One literal: a number or an "&" literal, with a sign written right
        // before it, or one quoted string.
        const bool signed_literal = k.size() == 3 && k[0].kind == Kind::OP && (k[0].op == '-' || k[0].op == '+') &&
                                    k[0].end == k[1].start && k[1].kind == Kind::NUMBER;
        v.one_literal = (k.size() == 2 && (k[0].kind == Kind::NUMBER || k[0].kind == Kind::STRING)) || signed_literal;
        if (r.is_string) {
            if (r.string.size() + 2 > static_cast<std::size_t>(STRING_LIMIT)) {
                v.fault = ValueFault::OUT_OF_RANGE;
                return v;
            }
            v.text = "\"" + r.string + "\"";
        } else {
            v.number = r.number;
            v.negative = r.number < 0 && !v.one_literal;
            v.text = coco_number(r.number);
        }
        return v;
    }

private:
    struct Val {
        bool is_string = false;
        double number = 0;
        std::string string;
    };

    void lex() {
        std::size_t i = 0;
        std::size_t strings = 0;
        for (;;) {
            // Blanks and control characters (which the line's scan reports) stand between tokens.
            while (i < t_.size() && static_cast<unsigned char>(t_[i]) <= ' ') ++i;
            Token tok;
            tok.start = i;
            if (i >= t_.size()) {
                tok.kind = Kind::END;
                tok.end = i;
                tokens_.push_back(tok);
                return;
            }
            const char c = t_[i];
            if (is_digit(c) || c == '.') {
                const std::size_t e = number_end(t_, i);
                if (c == '.' && e == i + 1) {
                    tok.kind = Kind::BAD;
                    tok.end = e;
                } else {
                    tok.kind = Kind::NUMBER;
                    tok.number = decimal_value(t_.substr(i, e - i));
                    tok.end = e;
                }
                i = e;
            } else if (is_letter(c) || c == '_') {
                std::size_t e = i;
                while (e < t_.size() && is_name_char(t_[e])) ++e;
                if (e < t_.size() && t_[e] == '$') ++e;
                tok.kind = Kind::NAME;
                for (std::size_t j = i; j < e; ++j) {
                    const char n = t_[j];
                    tok.name.push_back(n >= 'a' && n <= 'z' ? static_cast<char>(n - 32) : n);
                }
                tok.end = e;
                i = e;
            } else if (c == '&') {
                std::size_t e = i + 1;
                const char base = e < t_.size() ? t_[e] : '\0';
                if (base == 'H' || base == 'h' || base == 'O' || base == 'o') {
                    const double radix = base == 'H' || base == 'h' ? 16 : 8;
                    ++e;
                    double n = 0;
                    while (e < t_.size()) {
                        const int d = hex_digit(t_[e]);
                        if (d < 0 || d >= radix) break;
                        n = n * radix + d;
                        ++e;
                    }
                    tok.kind = Kind::NUMBER;
                    tok.number = n;
                } else {
                    tok.kind = Kind::BAD;
                }
                tok.end = e;
                i = e;
            } else if (c == '"') {
                std::size_t e = i + 1;
                while (e < t_.size() && t_[e] != '"') ++e;
                std::string_view written = t_.substr(i + 1, e - i - 1);
                if (e < t_.size()) ++e;
                tok.kind = Kind::STRING;
                if (strings < quoted_.size()) {
                    // The scan's text, with its X substitutions: without its quotes.
                    std::string_view s = quoted_[strings];
                    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
                    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
                    tok.string = s;
                } else {
                    tok.string = written;
                }
                ++strings;
                tok.end = e;
                i = e;
            } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '(' || c == ')') {
                tok.kind = Kind::OP;
                tok.op = c;
                tok.end = i + 1;
                ++i;
            } else {
                tok.kind = Kind::BAD;
                tok.end = i + 1;
                ++i;
            }
            tokens_.push_back(tok);
        }
    }

    const Token& peek() const { return tokens_[at_]; }
    bool peek_op(char op) const { return peek().kind == Kind::OP && peek().op == op; }

    double checked(double n) {
        if (!std::isfinite(n) || std::fabs(n) > COCO_LARGEST) {
            range_ = true;
            return 0;
        }
        return n;
    }

    // sum: products joined by + and -, left to right
    Val sum() {
        Val a = product();
        while (!bad_ && (peek_op('+') || peek_op('-'))) {
            const char op = peek().op;
            ++at_;
            Val b = product();
            if (bad_) break;
            if (a.is_string != b.is_string || (a.is_string && op == '-')) {
                bad_ = true;
                break;
            }
            if (a.is_string)
                a.string += b.string;
            else
                a.number = checked(op == '+' ? a.number + b.number : a.number - b.number);
        }
        return a;
    }

    // product: negations joined by * and /, left to right
    Val product() {
        Val a = negation();
        while (!bad_ && (peek_op('*') || peek_op('/'))) {
            const char op = peek().op;
            ++at_;
            Val b = negation();
            if (bad_) break;
            if (a.is_string || b.is_string) {
                bad_ = true;
                break;
            }
            if (op == '/' && b.number == 0) {
                range_ = true;
                a.number = 0;
            } else {
                a.number = checked(op == '*' ? a.number * b.number : a.number / b.number);
            }
        }
        return a;
    }

    // negation: a unary minus (or plus) binds less tightly than "^"
    Val negation() {
        if (peek_op('-') || peek_op('+')) {
            const char op = peek().op;
            ++at_;
            Val a = negation();
            if (!bad_ && a.is_string) bad_ = true;
            if (op == '-') a.number = -a.number;
            return a;
        }
        return power();
    }

    // power: primaries joined by "^", left to right; an exponent may carry its own signs
    Val power() {
        Val a = primary();
        while (!bad_ && peek_op('^')) {
            ++at_;
            double sign = 1;
            while (peek_op('-') || peek_op('+')) {
                if (peek().op == '-') sign = -sign;
                ++at_;
            }
            Val b = primary();
            if (bad_) break;
            if (a.is_string || b.is_string) {
                bad_ = true;
                break;
            }
            const double e = sign * b.number;
            if (a.number == 0 && e < 0)
                range_ = true; // a division by zero
            else
                a.number = checked(std::pow(a.number, e));
        }
        return a;
    }

    Val primary() {
        Val v;
        const Token& tok = peek();
        switch (tok.kind) {
        case Kind::NUMBER:
            v.number = checked(tok.number);
            ++at_;
            return v;
        case Kind::STRING:
            v.is_string = true;
            v.string = tok.string;
            ++at_;
            return v;
        case Kind::NAME: {
            const KnownConstant k = lookup_(tok.name);
            if (!k.found) {
                bad_ = true;
                return v;
            }
            v.is_string = k.is_string;
            v.number = k.number;
            v.string = k.text;
            ++at_;
            return v;
        }
        case Kind::OP:
            if (tok.op == '(') {
                ++at_;
                v = sum();
                if (!bad_ && !peek_op(')')) bad_ = true;
                if (!bad_) ++at_;
                return v;
            }
            bad_ = true;
            return v;
        default:
            bad_ = true;
            return v;
        }
    }

    std::string_view t_;
    const std::function<KnownConstant(std::string_view)>& lookup_;
    std::span<const std::string> quoted_;
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    bool bad_ = false;   // no expression
    bool range_ = false; // a value the CoCo cannot hold
};

} // namespace

ConstantValue constant_value(std::string_view text, const std::function<KnownConstant(std::string_view)>& lookup,
                             std::span<const std::string> quoted) {
    Parser p(text, lookup, quoted);
    return p.run();
}

std::string coco_number(double value) {
    // Below the CoCo's smallest number is zero.
    if (value == 0 || std::fabs(value) < 0x1p-128) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.8e", value); // [-]d.dddddddde[+-]xx
    const char* p = buf;
    std::string out;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    std::string digits;
    digits.push_back(*p++);
    if (*p == '.') ++p;
    while (is_digit(*p)) digits.push_back(*p++);
    const int exponent = std::atoi(p + 1); // after the "e"
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());
    if (exponent >= 9 || exponent < -2) {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        const int e = exponent < 0 ? -exponent : exponent;
        out.push_back(static_cast<char>('0' + e / 10));
        out.push_back(static_cast<char>('0' + e % 10));
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i) out.push_back(i < n ? digits[static_cast<std::size_t>(i)] : '0');
        if (n > whole) {
            out.push_back('.');
            out.append(digits, static_cast<std::size_t>(whole));
        }
    } else {
        out.push_back('.');
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

} // namespace vpx
