#include "core/constant_value.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/coco_float.hpp"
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
    bool decimal = false;   // a decimal number: its text is read as the CoCo reads it
    coco::Number number;    // an & literal's value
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
        Val r = logic_or();
        if (deep_) {
            v.fault = ValueFault::TOO_DEEP;
            return v;
        }
        if (!bad_ && tokens_[at_].kind != Kind::END) bad_ = true;
        if (bad_) {
            v.fault = ValueFault::NOT_A_VALUE;
            return v;
        }
        v.is_string = r.is_string;
        if (zero_ || range_) {
            v.fault = zero_ ? ValueFault::DIVIDE_BY_ZERO : ValueFault::OUT_OF_RANGE;
            return v;
        }
        // One literal: a number or an "&" literal, with a sign written right
        // before it, or one quoted string.
        const bool signed_literal = k.size() == 3 && k[0].kind == Kind::OP && (k[0].op == '-' || k[0].op == '+') &&
                                    k[0].end == k[1].start && k[1].kind == Kind::NUMBER;
        v.one_literal = (k.size() == 2 && (k[0].kind == Kind::NUMBER || k[0].kind == Kind::STRING)) || signed_literal;
        if (r.is_string) {
            const std::string& string = strings_[r.string];
            if (string.size() + 2 > static_cast<std::size_t>(STRING_LIMIT)) {
                v.fault = ValueFault::OUT_OF_RANGE;
                return v;
            }
            v.text = "\"" + string + "\"";
        } else {
            v.number = coco::to_double(r.number);
            v.negative = r.number.negative && !r.number.is_zero() && !v.one_literal;
            v.text = coco::print(r.number);
        }
        return v;
    }

private:
    // Small, as every level of parentheses holds a few: a string's text
    // stands in strings_.
    struct Val {
        bool is_string = false;
        std::size_t string = 0; // in strings_
        coco::Number number; // what the machine computed for it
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
                    tok.decimal = true;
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
                    tok.number = coco::from_double(n);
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

    std::size_t string_of(std::string_view text) {
        strings_.emplace_back(text);
        return strings_.size() - 1;
    }

    // A fault of the machine: a value the CoCo cannot hold, a division by zero.
    void take_fault() {
        if (range_ || zero_ || machine_.fault() == coco::Fault::NONE) return;
        if (machine_.fault() == coco::Fault::DIVISION_BY_ZERO) zero_ = true;
        else range_ = true;
    }

    bool peek_name(std::string_view name) const { return peek().kind == Kind::NAME && peek().name == name; }

    // The CoCo's AND, OR and NOT work on 16-bit integers: a number of
    // -32768 to 32767 (below 32768), made whole towards minus infinity as
    // its INT is; another number is out of range.
    bool to_integer(const Val& v, int& n) {
        if (v.is_string) {
            bad_ = true;
            return false;
        }
        const double d = coco::to_double(v.number);
        if (d < -32768 || d >= 32768) {
            if (!zero_) range_ = true;
            return false;
        }
        n = static_cast<int>(std::floor(d));
        return true;
    }
    Val integer(int n) {
        machine_.load(coco::from_double(n));
        Val v;
        v.number = machine_.value();
        return v;
    }
    bool stopped() const { return bad_ || range_ || zero_ || machine_.fault() != coco::Fault::NONE; }

    // logic_or: AND terms joined by OR; logic_and: operands joined by AND,
    // each a sum (which a NOT may begin), left to right.
    Val logic_or() {
        Val a = logic_and();
        while (!bad_ && peek_name("OR")) {
            ++at_;
            Val b = logic_and();
            if (bad_) break;
            int x = 0, y = 0;
            if (!to_integer(a, x) || !to_integer(b, y)) {
                if (bad_) break;
                continue;
            }
            if (!stopped()) a = integer(static_cast<std::int16_t>(x | y));
        }
        return a;
    }
    Val logic_and() {
        Val a = sum();
        while (!bad_ && peek_name("AND")) {
            ++at_;
            Val b = sum();
            if (bad_) break;
            int x = 0, y = 0;
            if (!to_integer(a, x) || !to_integer(b, y)) {
                if (bad_) break;
                continue;
            }
            if (!stopped()) a = integer(static_cast<std::int16_t>(x & y));
        }
        return a;
    }

    // NOT and what follows it up to an AND, an OR or the end of its
    // parentheses, which it takes before any operator binds it (2 * NOT 1
    // + 2 is 2 * NOT 3): the ones' complement of its integer.
    Val logic_not() {
        // NOT NOT ... nests as parentheses do.
        if (depth_ == NESTING_LIMIT) {
            deep_ = true;
            bad_ = true;
            return {};
        }
        ++at_;
        ++depth_;
        Val a = sum();
        --depth_;
        if (bad_) return a;
        int x = 0;
        if (to_integer(a, x) && !stopped()) return integer(-x - 1);
        return a;
    }

    // INT, ABS, SGN and FIX of a parenthesized value, whose CoCo results are
    // exact: the whole part towards minus infinity, the size, the sign (-1,
    // 0 or 1) and the whole part towards zero.
    Val function(std::string_view name) {
        ++at_;
        if (!peek_op('(')) {
            bad_ = true;
            return {};
        }
        Val a = primary();
        if (bad_) return a;
        if (a.is_string) {
            bad_ = true;
            return a;
        }
        if (stopped()) return a;
        const double d = coco::to_double(a.number);
        const double r = name == "INT"   ? std::floor(d)
                         : name == "ABS" ? std::fabs(d)
                         : name == "SGN" ? static_cast<double>((d > 0) - (d < 0))
                                         : std::trunc(d);
        machine_.load(coco::from_double(r));
        a.number = machine_.value();
        return a;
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
            if (a.is_string) {
                strings_[a.string] += strings_[b.string];
                continue;
            }
            if (op == '+')
                machine_.add(a.number);
            else
                machine_.subtract(a.number);
            take_fault();
            a.number = machine_.value();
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
            if (op == '*')
                machine_.multiply(a.number);
            else
                machine_.divide(a.number);
            take_fault();
            a.number = machine_.value();
        }
        return a;
    }

    // negation: unary minus (or plus) signs bind less tightly than "^"
    Val negation() {
        bool minus = false;
        bool signed_ = false;
        while (peek_op('-') || peek_op('+')) {
            if (peek().op == '-') minus = !minus;
            signed_ = true;
            ++at_;
        }
        Val a = power();
        if (!bad_ && signed_ && a.is_string) bad_ = true;
        if (!bad_ && minus) {
            machine_.negate();
            a.number = machine_.value();
        }
        return a;
    }

    // power: primaries joined by "^", left to right; an exponent may carry its own signs
    Val power() {
        Val a = primary();
        while (!bad_ && peek_op('^')) {
            ++at_;
            bool minus = false;
            while (peek_op('-') || peek_op('+')) {
                if (peek().op == '-') minus = !minus;
                ++at_;
            }
            Val b = primary();
            if (bad_) break;
            if (a.is_string || b.is_string) {
                bad_ = true;
                break;
            }
            if (minus) machine_.negate();
            if (a.number.is_zero() && machine_.value().negative && !machine_.value().is_zero() && !range_)
                zero_ = true; // a division by zero
            machine_.power(a.number);
            take_fault();
            a.number = machine_.value();
        }
        return a;
    }

    Val primary() {
        Val v;
        const Token& tok = peek();
        switch (tok.kind) {
        case Kind::NUMBER:
            if (tok.decimal)
                machine_.read(t_.substr(tok.start, tok.end - tok.start));
            else
                machine_.load(tok.number);
            take_fault();
            v.number = machine_.value();
            ++at_;
            return v;
        case Kind::STRING:
            v.is_string = true;
            v.string = string_of(tok.string);
            ++at_;
            return v;
        case Kind::NAME: {
            if (tok.name == "NOT") return logic_not();
            if (tok.name == "INT" || tok.name == "ABS" || tok.name == "SGN" || tok.name == "FIX")
                return function(tok.name);
            const KnownConstant k = lookup_(tok.name);
            if (!k.found) {
                bad_ = true;
                return v;
            }
            v.is_string = k.is_string;
            if (!k.is_string) {
                machine_.load(coco::from_double(k.number));
                v.number = machine_.value();
            }
            if (k.is_string) v.string = string_of(k.text);
            ++at_;
            return v;
        }
        case Kind::OP:
            if (tok.op == '(') {
                // Each parenthesis is one more level of this parser's calls:
                // a bound keeps them well inside any thread's stack.
                if (depth_ == NESTING_LIMIT) {
                    deep_ = true;
                    bad_ = true;
                    return v;
                }
                ++depth_;
                ++at_;
                v = logic_or();
                --depth_;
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
    std::vector<std::string> strings_;
    std::size_t at_ = 0;
    coco::Machine machine_; // the numbers' operations, in the CoCo's order
    int depth_ = 0;         // the parentheses open
    bool bad_ = false;      // no expression
    bool deep_ = false;     // parentheses nested beyond the bound
    bool range_ = false;    // a value the CoCo cannot hold
    bool zero_ = false;     // a division by zero (when it came before any value out of range)
};

} // namespace

ConstantValue constant_value(std::string_view text, const std::function<KnownConstant(std::string_view)>& lookup,
                             std::span<const std::string> quoted) {
    Parser p(text, lookup, quoted);
    return p.run();
}

std::string coco_number(double value) { return coco::print(coco::from_double(value)); }

} // namespace vpx
