// A whole program packed (-p): its lines kept as they are translated, and at
// the end of the translation joined where nothing jumps: a line joins the
// line before it, after a colon, when no jump, RESTORE or RUN names it,
// the line before takes more statements (no IF, REM, ' or DATA in it) and
// the joined line stays within the CoCo's 249 characters. A line left empty
// (its comment gone) is not written unless a jump names it; then it keeps
// its number with the shortest statement, a colon, or takes the statements
// of the line after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pack/pack.hpp"

namespace vpx {

// The CoCo's input buffer takes 249 characters of an ASCII line (the rest
// is lost without a word when it LOADs the file).
inline constexpr std::size_t COCO_LINE_LIMIT = 249;

struct PackedProgram {
    // A line kept: its number and its packed statements (in `texts`).
    struct Line {
        unsigned long long number;
        std::size_t at;
        std::size_t size;
        std::size_t crunched; // bytes of its crunched statements
        bool takes_more;
    };
    std::vector<Line> lines;
    std::string texts;
    std::vector<unsigned> targets; // the line numbers the program's lines name
    // Bytes of the tokenized program: the lines as they would be written
    // without -p, and as written.
    unsigned long long bytes_unpacked = 0;
    unsigned long long bytes_packed = 0;
    unsigned long long joined = 0; // lines joined to the line before them
};

// A line's number and statements kept, with the crunched size its
// statements would have without -p.
void keep_packed_line(PackedProgram& program, unsigned long long number, std::string_view statements,
                      const PackFacts& facts, std::size_t unpacked_crunched);

// The program's lines joined and written, "NUMBER STATEMENTS" each, by
// `write` (called once a line, in order); the byte counts and the joins set.
template <class Write>
void write_packed_program(PackedProgram& program, Write write);

// The joining itself: the lines to write, each with its text, into `out`
// ("NUMBER STATEMENTS" lines ending in a line feed).
void join_packed_lines(PackedProgram& program, std::string& out);

template <class Write>
void write_packed_program(PackedProgram& program, Write write) {
    std::string out;
    join_packed_lines(program, out);
    std::size_t from = 0;
    while (from < out.size()) {
        const std::size_t end = out.find('\n', from);
        write(std::string_view(out).substr(from, end - from));
        from = end + 1;
    }
}

} // namespace vpx
