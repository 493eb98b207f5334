// A program made of crunched lines, and read back. The ASCII program is
// read as LOAD enters its lines into memory, but for one thing: a line's
// number is the digits it begins with, where the ROM's reading of a number
// would pass over blanks among its digits too and take the digits that
// begin a line's text into its number. A line volpex writes is its number, a
// blank and its text, so that its number stays its number (and a statement
// that begins with a digit, a ?SN ERROR on the CoCo, stays one). The links are those of a program at
// PROGRAM_ADDRESS, each two bytes wide: one longer than the CoCo's memory
// (which no CoCo holds) has them, and its length in the disk form, modulo
// 65,536.
#include "basic/program.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "basic/tokens.hpp"
#include "io/refusals.hpp"

namespace vpx {

namespace {

struct Entry {
    unsigned number;
    std::size_t at;   // the text after the number, in the ASCII program
    std::size_t size; // 0: the number alone, which takes its line out
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void put_pair(std::vector<unsigned char>& out, std::size_t at, unsigned value) {
    out[at] = static_cast<unsigned char>((value >> 8) & 0xFF);
    out[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

unsigned pair_at(const unsigned char* bytes, std::size_t at) { return (unsigned{bytes[at]} << 8) | bytes[at + 1]; }

} // namespace

bool tokenize_program(std::string_view text, std::vector<unsigned char>& program, TokenizeFault& fault,
                      CocoBasic basic) {
    program.clear();
    std::vector<Entry> entries;
    entries.reserve(text.size() / 16 + 16);
    bool rising = true;
    const std::size_t n = text.size();
    long long line = 0;
    // The next CR and the next LF at or after a line's start, each looked
    // for again once passed.
    const auto find = [&](char c, std::size_t from) {
        const void* p = std::memchr(text.data() + from, c, n - from);
        return p == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(p) - text.data());
    };
    std::size_t next_cr = 0, next_lf = 0;
    bool cr_looked = false, lf_looked = false;
    for (std::size_t at = 0; at < n;) {
        ++line;
        if (!cr_looked || (next_cr < at && next_cr < n)) next_cr = find('\r', at), cr_looked = true;
        if (!lf_looked || (next_lf < at && next_lf < n)) next_lf = find('\n', at), lf_looked = true;
        const std::size_t end = std::min(next_cr, next_lf);
        const std::size_t next = end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? end + 2 : end + 1;
        std::size_t i = at;
        while (i < end && text[i] == ' ') ++i;
        if (i < end) {
            if (!is_digit(text[i])) {
                fault = {line, "has no line number"};
                program.clear();
                return false;
            }
            unsigned long number = 0;
            for (; i < end && is_digit(text[i]); ++i) {
                number = number * 10 + static_cast<unsigned long>(text[i] - '0');
                if (number > static_cast<unsigned long>(HIGHEST_LINE_NUMBER)) {
                    fault = {line, "has a number over 63999"};
                    program.clear();
                    return false;
                }
            }
            while (i < end && text[i] == ' ') ++i;
            const auto number_u = static_cast<unsigned>(number);
            if (!entries.empty() && entries.back().number >= number_u) rising = false;
            entries.push_back({number_u, i, end - i});
        }
        at = next;
    }
    if (!rising) {
        // As LOAD enters them: by number, the last line of a number kept.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
        std::size_t kept = 0;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (k + 1 < entries.size() && entries[k + 1].number == entries[k].number) continue;
            entries[kept++] = entries[k];
        }
        entries.resize(kept);
    }
    // Room for the longest it can be: a line's text crunches to at most one
    // byte more (twice its size with a byte over 127, see crunch_into), and
    // its link, number and $00 take 5.
    const bool seven_bit = !has_high_byte(text);
    std::size_t most = 2;
    for (const Entry& e : entries) most += (seven_bit ? e.size + 1 : 2 * e.size) + 5;
    program.resize(most);
    unsigned char* const first = program.data();
    unsigned char* out = first;
    for (const Entry& e : entries) {
        if (e.size == 0) continue;
        unsigned char* const line_start = out;
        line_start[2] = static_cast<unsigned char>(e.number >> 8);
        line_start[3] = static_cast<unsigned char>(e.number & 0xFF);
        out = crunch_into(text.substr(e.at, e.size), line_start + 4, basic, seven_bit);
        *out++ = 0;
        const auto link = static_cast<unsigned>((PROGRAM_ADDRESS + static_cast<std::size_t>(out - first)) & 0xFFFF);
        line_start[0] = static_cast<unsigned char>(link >> 8);
        line_start[1] = static_cast<unsigned char>(link & 0xFF);
    }
    *out++ = 0;
    *out++ = 0;
    program.resize(static_cast<std::size_t>(out - first));
    return true;
}

std::string tokenize_fault_text(const TokenizeFault& fault) {
    return "line " + std::to_string(fault.line) + " of the output " + fault.why;
}

std::vector<unsigned char> disk_form(const std::vector<unsigned char>& program) {
    std::vector<unsigned char> file(program.size() + 3);
    file[0] = DISK_FORM_MARK;
    put_pair(file, 1, static_cast<unsigned>(program.size() & 0xFFFF));
    std::copy(program.begin(), program.end(), file.begin() + 3);
    return file;
}

bool read_program_lines(const unsigned char* bytes, std::size_t size, std::vector<TokenLine>& lines,
                        std::string& fault) {
    lines.clear();
    unsigned base = 0;
    for (std::size_t at = 0;;) {
        const std::string number_text = lines.empty() ? "" : std::to_string(lines.back().number);
        if (at + 2 > size) {
            fault = lines.empty() ? "it holds no line and no end of a program"
                                  : "it ends after line " + number_text + ", without the $00 $00 that ends a program";
            return false;
        }
        const unsigned link = pair_at(bytes, at);
        if (link == 0) {
            if (at + 2 != size) {
                fault = std::to_string(size - at - 2) + " bytes follow the end of the program";
                return false;
            }
            return true;
        }
        if (at + 4 > size) {
            fault = "a line after line " + number_text + " is cut short";
            return false;
        }
        const unsigned number = pair_at(bytes, at + 2);
        if (number > HIGHEST_LINE_NUMBER) {
            fault = "a line number over 63999 (" + std::to_string(number) + ")";
            return false;
        }
        if (!lines.empty() && number <= lines.back().number) {
            fault = "line numbers out of order: " + std::to_string(number) + " after " + number_text;
            return false;
        }
        const unsigned char* zero = std::find(bytes + at + 4, bytes + size, 0);
        if (zero == bytes + size) {
            fault = "line " + std::to_string(number) + " has no $00 at its end";
            return false;
        }
        const auto next = static_cast<std::size_t>(zero - bytes) + 1;
        if (lines.empty()) {
            base = (link - static_cast<unsigned>(next)) & 0xFFFF;
        } else if (link != ((base + next) & 0xFFFF)) {
            const unsigned offset = (link - base) & 0xFFFF;
            fault = "the link of line " + std::to_string(number) +
                    (offset >= size ? " points past the end of the program" : " does not point at the line after it");
            return false;
        }
        lines.push_back({number, at + 4, next - 1 - (at + 4)});
        at = next;
    }
}

bool list_program(const unsigned char* bytes, std::size_t size, std::string& text, std::string& fault) {
    std::vector<TokenLine> lines;
    if (!read_program_lines(bytes, size, lines, fault)) return false;
    for (const TokenLine& l : lines) {
        text += std::to_string(l.number);
        text += ' ';
        std::size_t bad = 0;
        if (!list_line(bytes + l.at, l.size, text, bad)) {
            char said[64];
            const unsigned char b = bytes[l.at + bad];
            if (b == TOKEN_FUNCTION && bad + 1 < l.size)
                std::snprintf(said, sizeof said, "$FF $%02X, which is no function", bytes[l.at + bad + 1]);
            else if (b == TOKEN_FUNCTION)
                std::snprintf(said, sizeof said, "$FF at its end, with no function after it");
            else
                std::snprintf(said, sizeof said, "$%02X, which is no token", b);
            fault = "line " + std::to_string(l.number) + " holds " + said;
            return false;
        }
        text += '\n';
    }
    return true;
}

std::string with_commas(unsigned long long n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool program_to_put(std::string_view text, std::vector<unsigned char>& program, const char* path, CocoBasic basic) {
    TokenizeFault fault;
    if (tokenize_program(text, program, fault, basic)) return true;
    refuse(Refusal::LEFT_UNCHANGED, path, tokenize_fault_text(fault).c_str());
    return false;
}

} // namespace vpx
