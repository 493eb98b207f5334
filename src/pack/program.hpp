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
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pack/pack.hpp"

namespace vpx {

// The CoCo's input buffer takes 249 characters of an ASCII line (the rest
// is lost without a word when it LOADs the file).
inline constexpr std::size_t COCO_LINE_LIMIT = 249;

struct PackedProgram {
    // A line kept: its number and the size of its packed statements (in
    // `texts`, after the lines before it).
    struct Line {
        std::uint32_t number;
        std::uint16_t size;
        std::uint16_t crunched; // bytes of its crunched statements
        bool takes_more;
    };
    std::vector<Line> lines;
    // The lines' statements one after another, in room that grows by
    // doubling (a packer may write a line's statements straight into it).
    std::unique_ptr<char[]> texts;
    std::size_t texts_size = 0;
    std::size_t texts_room = 0;
    std::vector<unsigned> targets; // the line numbers the program's lines name
    // Bytes of the tokenized program: the lines as they would be written
    // without -p, and as written.
    unsigned long long bytes_unpacked = 0;
    unsigned long long bytes_packed = 0;
    unsigned long long joined = 0; // lines joined to the line before them
};

// Room made at once for about `lines` lines of `bytes` of statements in
// all (pages are only touched as lines are kept).
void reserve_packed_program(PackedProgram& program, std::size_t lines, std::size_t bytes);

// Where the next line's statements may be written, `size` bytes of them at most.
char* room_for_statements(PackedProgram& program, std::size_t size);

// A line's number and statements kept, with the crunched size its
// statements would have without -p (statements already written at
// room_for_statements are kept where they are).
void keep_packed_line(PackedProgram& program, unsigned long long number, std::string_view statements,
                      const PackFacts& facts, std::size_t unpacked_crunched);

// The program's lines joined and written, "NUMBER STATEMENTS" each, by
// `write` (called once a line, in order, with `context`); the byte counts
// and the joins set.
using WriteLine = void (*)(std::string_view text, void* context);
void write_packed_program(PackedProgram& program, WriteLine write, void* context);

// The same into `out`, each line ending in a line feed.
void join_packed_lines(PackedProgram& program, std::string& out);

} // namespace vpx
