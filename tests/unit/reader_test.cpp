// The source line reader against a plain model of what it must read: random
// files of short, long and very long lines (across the 64 KiB reads), with
// CR, NUL and bytes from 128 up in them, lines ended by LF, CR LF and CR,
// with and without a last line end.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "unit_support.hpp"
#include "io/reader.hpp"

namespace {

struct Line {
    std::string text;  // what the line value holds (at most 4096 characters)
    long length;       // the text's length before that cut
    bool nul = false;  // a NUL byte ended the text
};

// A line is the bytes before its line end: an LF, a CR, or a CR and an LF
// together. Its text ends at the first NUL. A last line without a line end
// is still a line.
std::vector<Line> model(const std::string& file) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t end = file.find_first_of("\r\n", at);
        if (end == std::string::npos) end = file.size();
        std::string raw = file.substr(at, end - at);
        const std::size_t nul = raw.find('\0');
        if (nul != std::string::npos) raw.resize(nul);
        lines.push_back({raw.substr(0, 4096), static_cast<long>(raw.size()), nul != std::string::npos});
        at = end + 1;
        if (end < file.size() && file[end] == '\r' && at < file.size() && file[at] == '\n') ++at;
    }
    return lines;
}

std::string random_file(unsigned seed) {
    std::mt19937 rng(seed);
    const std::string alphabet = std::string("  AZaz09_=\"'#:$&,;\t\r\r") + '\0' + '\0' + "\xff\x80";
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::string file;
    const std::size_t size = 1000 + pick(300000);
    while (file.size() < size) {
        const std::size_t kind = pick(100);
        const std::size_t length = kind < 80 ? pick(60) : kind < 97 ? pick(400) : 60000 + pick(80000);
        for (std::size_t i = 0; i < length; ++i) file += alphabet[pick(alphabet.size())];
        const std::size_t end = pick(3);
        file += end == 0 ? "\n" : end == 1 ? "\r\n" : "\r";
    }
    if (seed % 2 == 1) file.pop_back(); // no line end, or a CR alone, after the last line
    return file;
}

// A fresh run's reader on a temporary file that holds `file`: its
// descriptor, or -1 when the file could not be made.
int reader_on(const std::string& file) {
    const int fd = vpx_test::unnamed_temp_file();
    if (fd < 0) return -1;
    if (vpx::sys::write(fd, file.data(), file.size()) != static_cast<long long>(file.size()) ||
        vpx::sys::lseek(fd, 0, SEEK_SET) != 0) {
        vpx::sys::close(fd);
        return -1;
    }
    vpx::reset_all();
    vpx::reader_attach(fd);
    return fd;
}

std::vector<Line> read_back(const std::string& file) {
    const int fd = reader_on(file);
    if (fd < 0) throw std::runtime_error("cannot write the test file");
    std::vector<Line> lines;
    vpx::StrVal line;
    for (;;) {
        vpx::input(line);
        if (vpx::eof == 255) break;
        lines.push_back({std::string(line.view()), vpx::input_length});
    }
    vpx::reader_attach(-1);
    vpx::sys::close(fd);
    return lines;
}

TEST(Reader, ReadsEveryLineAsTheModelOfLineEndsAndNulBytesSays) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string file = random_file(seed);
        const std::vector<Line> expected = model(file);
        const std::vector<Line> got = read_back(file);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            ASSERT_EQ(got[i].length, expected[i].length);
            ASSERT_EQ(got[i].text, expected[i].text);
        }
    }
}

// Each line looked at before it is read: where the look is possible (the
// line lies whole in the buffer), it gives the length and first byte the
// read then takes, and passing the line goes where the read goes.
TEST(Reader, ALookAtALineAgreesWithItsRead) {
    for (unsigned seed = 101; seed <= 110; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string file = random_file(seed);
        const int fd = reader_on(file);
        ASSERT_GE(fd, 0);
        const std::vector<Line> expected = model(file);
        vpx::StrVal line;
        std::size_t looked = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            vpx::LinePeek peek{};
            if (vpx::peek_line(peek)) {
                ++looked;
                ASSERT_EQ(peek.text_length, expected[i].length);
                ASSERT_EQ(peek.first, expected[i].text.empty() ? '\0' : expected[i].text[0]);
                if (i % 3 == 0) { // passed over instead of read
                    vpx::pass_line(peek);
                    continue;
                }
            }
            vpx::input(line);
            ASSERT_EQ(vpx::input_length, expected[i].length);
            ASSERT_EQ(std::string(line.view()), expected[i].text);
        }
        vpx::input(line);
        EXPECT_EQ(vpx::eof, 255);
        EXPECT_GT(looked, expected.size() / 2);
        vpx::reader_attach(-1);
        vpx::sys::close(fd);
    }
}

// The lines passed over at once (pass 1's lines that only count) and the
// code lines taken where they lie (pass 2's), mixed with reads: each gives
// what the reads of those lines give, takes only the lines it may, and
// leaves the reader where the reads would.
TEST(Reader, LinesPassedAndTakenAgreeWithTheirReads) {
    for (unsigned seed = 201; seed <= 212; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string file = random_file(seed);
        const int fd = reader_on(file);
        ASSERT_GE(fd, 0);
        const std::vector<Line> expected = model(file);
        const auto first_of = [](const Line& l) { return l.text.empty() ? '\0' : l.text[0]; };
        std::mt19937 rng(seed);
        vpx::StrVal line;
        std::size_t passed = 0, taken = 0;
        for (std::size_t i = 0; i < expected.size();) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            if (rng() % 3 == 0) {
                const long long most = 1 + rng() % 6;
                const vpx::PlainLines plain = vpx::pass_plain_lines(most);
                ASSERT_LE(plain.count, most);
                ASSERT_LE(i + static_cast<std::size_t>(plain.count), expected.size());
                char last_first = '\0';
                for (long long k = 0; k < plain.count; ++k) {
                    const Line& l = expected[i + static_cast<std::size_t>(k)];
                    const char first = first_of(l);
                    ASSERT_TRUE(first == '\0' || first == ' ' || first == '\t' || first == '\'');
                    ASSERT_FALSE(l.nul);
                    ASSERT_LE(l.length, 4096);
                    if (!l.text.empty()) last_first = first;
                }
                if (plain.count > 0) {
                    EXPECT_EQ(plain.last_length, expected[i + static_cast<std::size_t>(plain.count) - 1].length);
                    EXPECT_EQ(plain.last_first, last_first);
                }
                passed += static_cast<std::size_t>(plain.count);
                i += static_cast<std::size_t>(plain.count);
                if (plain.count > 0) continue;
            } else if (rng() % 2 == 0) {
                long length = -1;
                if (const char* text = vpx::take_code_line(length)) {
                    const Line& l = expected[i];
                    ASSERT_TRUE(first_of(l) == ' ' || first_of(l) == '\t');
                    ASSERT_FALSE(l.nul);
                    ASSERT_EQ(length, l.length);
                    ASSERT_EQ(std::string(text, static_cast<std::size_t>(length)), l.text);
                    ++taken;
                    ++i;
                    continue;
                }
            }
            vpx::input(line);
            ASSERT_EQ(vpx::input_length, expected[i].length);
            ASSERT_EQ(std::string(line.view()), expected[i].text);
            ++i;
        }
        vpx::input(line);
        EXPECT_EQ(vpx::eof, 255);
        EXPECT_GT(passed, 0u);
        EXPECT_GT(taken, 0u);
        vpx::reader_attach(-1);
        vpx::sys::close(fd);
    }
}

TEST(Reader, FilesOfOnlyLineEndsAndOfNothing) {
    for (const std::string& file : {std::string(""), std::string("\n"), std::string("\n\n\n"), std::string("\r\n"),
                                   std::string("x"), std::string(1, '\0'), std::string(65536, '\n'),
                                   std::string(65535, 'a') + "\r\n" + std::string(3, '\0') + "\n",
                                   std::string("\r"), std::string("\r\r\n"), std::string("\n\r"),
                                   std::string(65535, 'a') + "\rb\r", std::string(65535, 'a') + "\r\r\n",
                                   std::string(65536, 'a') + "\n\r", std::string("a\0\rb\0\r\n", 7)}) {
        SCOPED_TRACE("file of " + std::to_string(file.size()) + " bytes");
        const std::vector<Line> expected = model(file);
        const std::vector<Line> got = read_back(file);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].length, expected[i].length);
            ASSERT_EQ(got[i].text, expected[i].text);
        }
    }
}

} // namespace

// The scan before pass 1 that chooses the run's path: it must find every
// line that the reader reads as a control line, by every line end, also in
// pieces cut anywhere; a cut word may count (a false yes only costs speed),
// but a whole line that is no control line must not.
bool holds_control_line(const std::string& file) {
    for (const Line& line : model(file))
        for (const char* word : {"tron", "label", "debug", "echo", "exit"})
            if (line.text == word) return true;
    return false;
}

// The scan over the file in pieces of `piece` bytes, as the source is read.
bool scanned(const std::string& file, std::size_t piece) {
    char before = '\n';
    for (std::size_t at = 0; at < file.size(); at += piece) {
        const std::size_t n = std::min(piece, file.size() - at);
        if (vpx::may_hold_control_line(file.data() + at, n, before, at + n == file.size())) return true;
        before = file[at + n - 1];
    }
    return false;
}

TEST(ControlLineScan, FindsEveryControlLineAndNoWholeOtherLine) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"tron", true},           {"tron\n", true},         {" PRINT 1\r\nlabel\r\n", true},
        {"A\rdebug\rB", true},    {"x\necho", true},        {"exit\0rest\n"s, true},
        {"\n\nexit\r", true},     {"trons\n", false},       {" tron\n", false},
        {"xtron\n", false},       {"\0tron\n"s, false},      {"TRON\n", false},
        {"tro\n", false},         {"ech", false},           {"' label\n", false},
        {"e\n", false},           {"", false},              {"debugger\nexits\n", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        ASSERT_EQ(holds_control_line(text), expected); // the table agrees with the reader's model
        EXPECT_EQ(vpx::may_hold_control_line(text.data(), text.size(), '\n', true), expected);
    }
}

TEST(ControlLineScan, NeverMissesOneInRandomFilesReadInPieces) {
    const std::string words[] = {"tron", "label", "debug", "echo", "exit", "tro", "labels"};
    for (unsigned seed = 0; seed < 60; ++seed) {
        std::mt19937 rng(seed);
        std::string file = random_file(seed).substr(0, 5000);
        // A few of the words at random places: line starts, line middles, the very end.
        for (int k = rng() % 4; k > 0; --k)
            file.insert(rng() % (file.size() + 1), (rng() % 2 ? "\n" : "") + words[rng() % 7] + (rng() % 2 ? "\r" : ""));
        SCOPED_TRACE("seed " + std::to_string(seed));
        const bool holds = holds_control_line(file);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}, file.size()}) {
            const bool found = scanned(file, piece);
            if (holds) {
                EXPECT_TRUE(found) << "pieces of " << piece;
            }
            if (piece == file.size()) {
                EXPECT_EQ(found, holds);
            }
        }
    }
}
