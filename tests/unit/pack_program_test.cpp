// The joining of a packed program's lines (join_packed_lines): a table of
// programs, each line packed as -p packs it, and what they are written as:
// a line a jump names never joins, a line whose IF, REM, ' or DATA takes
// the rest takes nothing after it, the joined line stays within 249
// characters, an empty line is dropped unless named, and named it takes
// the statements after it; the lines joined, and the bytes of the tokenized
// program with and without -p, counted against the crunch of each line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/tokens.hpp"
#include "pack/pack.hpp"
#include "pack/program.hpp"

namespace vpx {
namespace {

// A tokenized line's bytes besides its statements: its link, its number and
// the $00 that ends it.
constexpr unsigned long long LINE_BYTES = 5;
// What each line would hold without -p, in crunched bytes, beyond its
// packed statements: any number, so that the two counts differ.
constexpr std::size_t UNPACKED_MORE = 3;

struct Line {
    unsigned long long number;
    std::string statements;
};

struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<unsigned> named;
    std::string written;
    unsigned long long joined;
};

std::string quoted(std::size_t length) { return "PRINT\"" + std::string(length, 'X') + "\""; }

std::size_t crunched_size(std::string_view text) {
    std::vector<unsigned char> out;
    crunch_line(text, out);
    return out.size();
}

TEST(PackProgram, LinesJoinedWhereNothingJumps) {
    // "10 " and ":B=2" around a statement of 242 characters make 249.
    const std::string fits = quoted(235), one_more = quoted(236);
    const Case cases[] = {
        {"lines that nothing names join", {{10, "A=1"}, {20, "B=2"}, {30, "C=3"}}, {}, "10 A=1:B=2:C=3\n", 2},
        {"a named line never joins",
         {{10, "A=1"}, {20, "B=2"}, {30, "C=3"}, {40, "D=4"}},
         {20, 40},
         "10 A=1\n20 B=2:C=3\n40 D=4\n",
         1},
        {"an IF takes the rest of its line", {{10, "IFA THENB=1"}, {20, "B=2"}, {30, "C=3"}}, {}, "10 IFA THENB=1\n20 B=2:C=3\n", 1},
        {"a REM takes the rest of its line", {{10, "A=1:REM"}, {20, "B=2"}}, {}, "10 A=1:REM\n20 B=2\n", 0},
        {"an apostrophe takes the rest of its line", {{10, "A=1'NOTE"}, {20, "B=2"}}, {}, "10 A=1'NOTE\n20 B=2\n", 0},
        {"a DATA takes the rest of its line", {{10, "DATA 1, 2"}, {20, "B=2"}}, {}, "10 DATA 1, 2\n20 B=2\n", 0},
        {"a line after a DATA joins it", {{10, "B=2"}, {20, "DATA 1, 2"}}, {}, "10 B=2:DATA 1, 2\n", 1},
        {"joined to exactly 249 characters", {{10, fits}, {20, "B=2"}}, {}, "10 " + fits + ":B=2\n", 1},
        {"250 characters do not join", {{10, one_more}, {20, "B=2"}}, {}, "10 " + one_more + "\n20 B=2\n", 0},
        {"a longer number counts", {{1000, quoted(234)}, {1001, "B=2"}}, {}, "1000 " + quoted(234) + "\n1001 B=2\n", 0},
        {"an empty named line takes the statements after it",
         {{10, ""}, {20, "B=2"}, {30, "IFB THEN10"}, {40, "C=3"}},
         {10},
         "10 B=2:IFB THEN10\n40 C=3\n",
         2},
        {"an empty named line before a named one is a colon", {{10, ""}, {20, "B=2"}}, {10, 20}, "10 :\n20 B=2\n", 0},
        {"an empty named line at the end is a colon", {{10, "A=1"}, {20, ""}}, {20}, "10 A=1\n20 :\n", 0},
        {"an empty line nothing names is dropped",
         {{5, ""}, {10, "IFA THEN20"}, {15, ""}, {20, "B=2"}, {25, ""}},
         {20},
         "10 IFA THEN20\n20 B=2\n",
         0},
        {"an empty line after an empty named line is dropped, not joined",
         {{10, ""}, {20, ""}, {30, ""}, {40, "B=2"}, {50, "GOTO10"}},
         {10},
         "10 B=2:GOTO10\n",
         2},
        {"no line at all", {}, {}, "", 0},
    };
    for (const Case& c : cases) {
        PackedProgram program;
        unsigned long long unpacked_bytes = 0;
        for (const Line& l : c.lines) {
            std::string room(l.statements.size(), '\0');
            PackFacts facts;
            room.resize(pack_statements(l.statements, room.data(), {}, facts));
            ASSERT_EQ(room, l.statements) << c.what << ": the table's lines are packed already";
            keep_packed_line(program, l.number, room, facts, facts.crunched_after + UNPACKED_MORE);
            unpacked_bytes += facts.crunched_after + UNPACKED_MORE + LINE_BYTES;
        }
        program.targets = c.named;
        std::string out;
        join_packed_lines(program, out);
        EXPECT_EQ(out, c.written) << c.what;
        EXPECT_EQ(program.joined, c.joined) << c.what << ": lines joined";
        EXPECT_EQ(program.bytes_unpacked, unpacked_bytes) << c.what << ": bytes without -p";
        // The bytes as written: each line's statements crunched.
        unsigned long long packed_bytes = 0;
        for (std::size_t from = 0; from < out.size();) {
            const std::size_t end = out.find('\n', from);
            const std::size_t blank = out.find(' ', from);
            packed_bytes += crunched_size(std::string_view(out).substr(blank + 1, end - blank - 1)) + LINE_BYTES;
            from = end + 1;
        }
        EXPECT_EQ(program.bytes_packed, packed_bytes) << c.what << ": bytes with -p";
    }
}

// A long program joined: the numbers rise, no line passes 249
// characters, every line kept but not written is counted joined, and the
// packed program is the smaller.
TEST(PackProgram, WrittenLineByLine) {
    PackedProgram program;
    for (unsigned long long n = 1; n <= 2000; ++n) {
        PackFacts facts;
        const std::string text = n % 7 == 0 ? "IFA THEN1" : "A=" + std::to_string(n);
        std::string room(text.size(), '\0');
        room.resize(pack_statements(text, room.data(), {}, facts));
        keep_packed_line(program, n, room, facts, facts.crunched_after);
    }
    program.targets = {1, 500, 1000};
    std::string out;
    join_packed_lines(program, out);
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; from < out.size(); from = end + 1) {
        end = out.find('\n', from);
        lines.push_back(out.substr(from, end - from));
    }
    unsigned long long previous = 0;
    for (const std::string& line : lines) {
        const unsigned long long number = std::stoull(line.substr(0, line.find(' ')));
        EXPECT_GT(number, previous) << line;
        EXPECT_LE(line.size(), COCO_LINE_LIMIT) << line;
        previous = number;
    }
    EXPECT_EQ(program.joined, 2000 - lines.size());
    EXPECT_LT(program.bytes_packed, program.bytes_unpacked);
}

} // namespace
} // namespace vpx
