// Two paths translate a program: the literal one, which announces every
// statement, keeps the routine frame stack and scans the tables row by row
// (taken for the whole run when the source holds a line that could be a
// control line), and the fast one (an index for the lookups, the scanners and
// the copy loops as plain code, no frames), taken otherwise. Both must give
// the same translation. Each test here runs whole translations in-process
// twice, once as the run chooses and once with vpx::always_literal set, each
// in a fresh working directory, and requires the same standard output, exit
// status and files.
//
// Sources: every golden case folder under VOLPEX_CASES (with its setup
// script), programs written by bench/gen (VOLPEX_BENCH) at a few sizes, with
// and without the control line "tron" and with a switch turned on in the
// middle, and a few programs made here that fill the tables to their limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/case_files.hpp"

#include "driver/driver.hpp"
#include "platform/platform.hpp"
#include "trace/frames.hpp"
#include "tables/lookup.hpp"

#ifndef VOLPEX_CASES
#error "VOLPEX_CASES must be defined (path of the golden cases folder)"
#endif
#ifndef VOLPEX_BENCH
#error "VOLPEX_BENCH must be defined (path of the bench folder holding gen)"
#endif
#ifndef VOLPEX_PYTHON
#define VOLPEX_PYTHON "python3" // empty: no interpreter, the bench/gen programs are skipped
#endif

namespace {

namespace fs = std::filesystem;
using case_files::read_file;
using case_files::split_lines;

// ---------------------------------------------------------------------------
// Files


bool write_file(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}


// A fresh directory under the system's temporary folder, removed at the end
// unless keep() was called (a failing test keeps its directories to look at).
class TempDir {
public:
    TempDir() {
        static int serial = 0;
        const std::string base = "volpex-lookup-" + std::to_string(vpx::sys::getpid()) + "-";
        for (int attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / (base + std::to_string(serial++));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) path_ = candidate;
        }
    }
    ~TempDir() {
        if (keep_ || path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }
    void keep() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

// Brings back the working directory and the lookup switch at scope end.
class RunGuard {
public:
    RunGuard() : saved_cwd_(fs::current_path()), saved_literal_(vpx::always_literal) {}
    ~RunGuard() {
        vpx::always_literal = saved_literal_;
        std::error_code ec;
        fs::current_path(saved_cwd_, ec);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    fs::path saved_cwd_;
    bool saved_literal_;
};

// One entry of a directory tree, as compared between the two runs.
struct Entry {
    enum Kind { REGULAR, DIRECTORY, SYMLINK, OTHER_KIND } kind;
    std::uintmax_t size = 0; // REGULAR
    std::string target;      // SYMLINK
};

std::map<std::string, Entry> list_tree(const fs::path& root) {
    std::map<std::string, Entry> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), root);
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        Entry e{Entry::OTHER_KIND, 0, {}};
        if (fs::is_symlink(st)) {
            e.kind = Entry::SYMLINK;
            e.target = fs::read_symlink(it->path(), sec).string();
        } else if (fs::is_directory(st)) {
            e.kind = Entry::DIRECTORY;
        } else if (fs::is_regular_file(st)) {
            e.kind = Entry::REGULAR;
            e.size = fs::file_size(it->path(), sec);
        }
        entries.emplace(rel.string(), e);
    }
    return entries;
}

// Compares two regular files of equal size piece by piece (a trace runs to
// hundreds of megabytes). Returns the offset of the first difference, or -1.
long long first_difference(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return 0;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    long long offset = 0;
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        const std::streamsize na = fa.gcount(), nb = fb.gcount();
        const std::streamsize n = std::min(na, nb);
        const auto mismatch = std::mismatch(ba.begin(), ba.begin() + n, bb.begin());
        if (mismatch.first != ba.begin() + n) return offset + (mismatch.first - ba.begin());
        if (na != nb) return offset + n;
        if (na == 0) return -1;
        offset += na;
    }
}

// ---------------------------------------------------------------------------
// One run

struct RunResult {
    std::string out;   // standard output
    int status = -1;
    bool literal = false; // the path the run took
    bool frames_made = false; // a frame was ever pushed
};

// Runs one whole translation in `dir` with `args` (without argv[0]); standard
// output goes to `stdout_path`, a file outside `dir`.
::testing::AssertionResult run_in(const fs::path& dir, const std::vector<std::string>& args,
                                  bool literal, const fs::path& stdout_path, RunResult& result) {
    RunGuard guard;
    std::error_code ec;
    fs::current_path(dir, ec);
    if (ec) return ::testing::AssertionFailure() << "cannot enter " << dir << ": " << ec.message();
    const int fd = vpx::sys::open(stdout_path.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot create " << stdout_path << ": " << std::strerror(errno);

    std::vector<const char*> argv;
    argv.push_back("volpex");
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    vpx::always_literal = literal;
    result.status = vpx::run_volpex(static_cast<int>(argv.size() - 1), argv.data(), fd);
    vpx::sys::close(fd);
    result.literal = vpx::trace.literal_path;
    result.frames_made = vpx::frames.capacity > 0;

    const std::optional<std::string> out = read_file(stdout_path);
    if (!out) return ::testing::AssertionFailure() << "cannot read " << stdout_path;
    result.out = *out;
    return ::testing::AssertionSuccess();
}

// Where two texts part, for the failure message.
std::string where_they_differ(const std::string& a, const std::string& b) {
    const auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const auto at = static_cast<std::size_t>(m.first - a.begin());
    const std::size_t from = at > 40 ? at - 40 : 0;
    return "first difference at byte " + std::to_string(at) + "\n  indexed: ..." +
           a.substr(from, 80) + "\n  literal: ..." + b.substr(from, 80);
}

// Runs `args` once with each lookup path, each in a fresh copy of the files
// below `input` (an empty path: no files), and compares everything. Returns
// the standard output of the indexed run through `indexed_out`.
void run_both_and_compare(const std::string& name, const fs::path& input, const std::vector<std::string>& args,
                          std::string* indexed_out = nullptr, const fs::path& case_dir = {},
                          bool* chosen_literal = nullptr) {
    SCOPED_TRACE(name);
    TempDir root;
    ASSERT_TRUE(root.ok()) << "cannot make a temporary directory";
    const fs::path dirs[2] = {root.path() / "indexed", root.path() / "literal"};
    RunResult results[2];
    for (int i = 0; i < 2; ++i) {
        std::error_code ec;
        fs::create_directory(dirs[i], ec);
        ASSERT_FALSE(ec) << "cannot make " << dirs[i] << ": " << ec.message();
        if (!input.empty() && fs::exists(input)) {
            // Entry by entry: copying a folder into one that exists fails on
            // some systems (MinGW's).
            for (const fs::directory_entry& e : fs::directory_iterator(input)) {
                fs::copy(e.path(), dirs[i] / e.path().filename(),
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
                ASSERT_FALSE(ec) << "cannot copy " << e.path() << ": " << ec.message();
            }
        }
        // A case's setup script makes the rest of its working directory.
        if (!case_dir.empty() && fs::exists(fs::symlink_status(case_dir / "setup"))) {
            const std::string command = "cd '" + dirs[i].string() + "' && VOLPEX_CASE='" + case_dir.string() +
                                        "' sh '" + (case_dir / "setup").string() + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << "setup failed: " << command;
        }
        const fs::path out = root.path() / (i == 0 ? "stdout.indexed" : "stdout.literal");
        ASSERT_TRUE(run_in(dirs[i], args, i == 1, out, results[i]));
    }

    bool same = true;
    if (results[0].status != results[1].status) {
        same = false;
        ADD_FAILURE() << "exit status: indexed " << results[0].status << ", literal " << results[1].status;
    }
    EXPECT_TRUE(results[1].literal) << "the run asked to be literal took the fast path";
    if (!results[0].literal) {
        EXPECT_FALSE(results[0].frames_made) << "the fast path pushed a frame";
    }
    if (chosen_literal != nullptr) *chosen_literal = results[0].literal;
    if (results[0].out != results[1].out) {
        same = false;
        ADD_FAILURE() << "standard output differs (" << results[0].out.size() << " and " << results[1].out.size()
                      << " bytes), " << where_they_differ(results[0].out, results[1].out);
    }
    const std::map<std::string, Entry> trees[2] = {list_tree(dirs[0]), list_tree(dirs[1])};
    for (int i = 0; i < 2; ++i) {
        for (const auto& [rel, entry] : trees[i]) {
            if (trees[1 - i].count(rel) == 0) {
                same = false;
                ADD_FAILURE() << rel << " exists only after the " << (i == 0 ? "indexed" : "literal") << " run";
            }
        }
    }
    for (const auto& [rel, a] : trees[0]) {
        const auto it = trees[1].find(rel);
        if (it == trees[1].end()) continue;
        const Entry& b = it->second;
        if (a.kind != b.kind) {
            same = false;
            ADD_FAILURE() << rel << ": not the same kind of file after both runs";
        } else if (a.kind == Entry::SYMLINK && a.target != b.target) {
            same = false;
            ADD_FAILURE() << rel << ": links to " << a.target << " (indexed) and " << b.target << " (literal)";
        } else if (a.kind == Entry::REGULAR) {
            if (a.size != b.size) {
                same = false;
                ADD_FAILURE() << rel << ": " << a.size << " bytes (indexed), " << b.size << " bytes (literal)"
                              << (a.size <= (1u << 20) && b.size <= (1u << 20)
                                      ? ", " + where_they_differ(read_file(dirs[0] / rel).value_or(""),
                                                                 read_file(dirs[1] / rel).value_or(""))
                                      : std::string());
            } else {
                const long long at = first_difference(dirs[0] / rel, dirs[1] / rel);
                if (at >= 0) {
                    same = false;
                    if (a.size <= (1u << 20)) {
                        ADD_FAILURE() << rel << ": " << where_they_differ(read_file(dirs[0] / rel).value_or(""),
                                                                          read_file(dirs[1] / rel).value_or(""));
                    } else {
                        ADD_FAILURE() << rel << ": the files differ from byte " << at;
                    }
                }
            }
        }
    }
    if (!same) {
        root.keep();
        ADD_FAILURE() << "both runs are kept in " << root.path().string();
    }
    if (indexed_out != nullptr) *indexed_out = results[0].out;
}

// ---------------------------------------------------------------------------
// Golden cases

std::vector<fs::path> golden_case_dirs() {
    std::vector<fs::path> dirs;
    std::error_code ec;
    for (fs::directory_iterator it(VOLPEX_CASES, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->is_directory(sec)) dirs.push_back(it->path());
    }
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

// The case list is read when the test runs, so a new case folder is covered
// without rebuilding this test.
TEST(LookupEquivalence, EveryGoldenCase) {
    const std::vector<fs::path> dirs = golden_case_dirs();
    ASSERT_FALSE(dirs.empty()) << "no case folders in " << VOLPEX_CASES;
    int run = 0;
    for (const fs::path& dir : dirs) {
        // A case about the process's surroundings (its standard input and
        // descriptors, faults injected into its system calls, another
        // system) needs a process of its own: golden_test runs it.
        if (fs::exists(dir / "stdin") || fs::exists(dir / "close") || fs::exists(dir / "wrap") ||
            fs::exists(dir / "system"))
            continue;
        // A source too large for the literal path's scans of every row (a
        // label on each of 63,999 lines): a smaller one of its kind is
        // compared below (bench/gen --many).
        if (fs::exists(dir / "fast_only")) continue;
        // So does one whose setup leaves a helper running beside the run
        // (a FIFO's writer): each of the two runs would need one. On
        // Windows no setup runs: they are sh scripts.
        if (fs::exists(dir / "setup")) {
#ifdef _WIN32
            continue;
#endif
            const std::optional<std::string> setup = read_file(dir / "setup");
            if (setup && setup->find("&\n") != std::string::npos) continue;
        }
        std::vector<std::string> args;
        if (fs::exists(dir / "args")) {
            const std::optional<std::string> text = read_file(dir / "args");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "args").string();
            args = split_lines(*text);
        }
        run_both_and_compare("case " + dir.filename().string(), dir / "in", args, nullptr, dir);
        ++run;
    }
    std::printf("[ compared ] %d golden cases\n", run);
}

// ---------------------------------------------------------------------------
// Programs written by bench/gen

struct GenCase {
    int lines;
    bool tron;
    // A control line put in the middle of the program: the scan before pass 1
    // finds it there, and the whole run takes the literal path, so that the
    // trace shows from there on what the first half left behind (the "debug"
    // lines show slots of the routine frame stack above its top).
    const char* late_switch = "";
    // The program of bench/gen --many: a label on every line, all 916 names.
    bool many = false;
};

std::string name_of(const GenCase& c) {
    std::string late = c.late_switch;
    if (!late.empty()) late[0] = static_cast<char>(late[0] - 'a' + 'A');
    return "Lines" + std::to_string(c.lines) + (c.tron ? "Tron" : "") + (c.many ? "Many" : "") + late;
}

void PrintTo(const GenCase& c, std::ostream* os) { *os << name_of(c); }

std::string gen_case_name(const ::testing::TestParamInfo<GenCase>& param_info) { return name_of(param_info.param); }

class GeneratedProgram : public ::testing::TestWithParam<GenCase> {};

// Runs bench/gen into `path`; false with a reason when that is impossible.
::testing::AssertionResult generate(const GenCase& c, const fs::path& path) {
    std::string command = std::string("'") + VOLPEX_PYTHON + "' '" + VOLPEX_BENCH + "/gen' " +
                          std::to_string(c.lines) + (c.tron ? " --tron" : "") + (c.many ? " --many" : "") + " > '" + path.string() + "'";
    const int rc = std::system(command.c_str());
    if (rc != 0 || !fs::exists(path) || fs::file_size(path) == 0)
        return ::testing::AssertionFailure() << "`" << command << "` failed (" << rc << ")";
    if (*c.late_switch) {
        // Replace the line in the middle (a code line keeps the count of lines).
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        in.close();
        lines[lines.size() / 2] = c.late_switch;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) out << line << '\n';
    }
    return ::testing::AssertionSuccess();
}

TEST_P(GeneratedProgram, IndexedAndLiteralLookupsAgree) {
    const GenCase c = GetParam();
    if (std::string(VOLPEX_PYTHON).empty()) GTEST_SKIP() << "no Python 3 interpreter was found to run bench/gen";
    TempDir src;
    ASSERT_TRUE(src.ok());
    const fs::path in = src.path() / "in";
    fs::create_directory(in);
    ASSERT_TRUE(generate(c, in / "src.bas"));

    std::string out;
    bool literal = false;
    run_both_and_compare(name_of(c), in, {"src.bas", "-oout.bas"}, &out, {}, &literal);
    EXPECT_EQ(literal, c.tron || *c.late_switch) << "the run chose the wrong path";
    // bench/gen promises a clean translation; check that it keeps it.
    const std::string summary = "Errs 0, Warns 0. Lines " + std::to_string(c.lines) + ", ";
    if (!*c.late_switch) { // a replaced line may have held a label that is referred to
        EXPECT_NE(out.find(summary), std::string::npos) << "bench/gen's program does not translate cleanly:\n"
                                                        << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    }
}

// With "tron" the statement trace of a 2,000-line program is about 230 MB per
// run, and it grows with the program (800 MB at 6,400 lines), so the traced
// programs stay small. Pass 2 of a traced program scans on both paths; pass 1
// (label table) does not, and neither does any part of an untraced program.
INSTANTIATE_TEST_SUITE_P(BenchGen, GeneratedProgram,
                         ::testing::Values(GenCase{200, false}, GenCase{2000, false}, GenCase{6400, false},
                                           GenCase{200, true}, GenCase{2000, true}, GenCase{2000, false, "debug"},
                                           GenCase{400, false, "label"}, GenCase{2000, false, "echo"},
                                           GenCase{400, false, "tron"}, GenCase{3000, false, "", true},
                                           GenCase{1200, false, "echo", true}),
                         gen_case_name);

// ---------------------------------------------------------------------------
// Tables at their limits

// A program traced from its first line starts with the control line "tron",
// which is itself a label line: it takes one row of the label table.
std::string traced(bool tron, const std::string& source) { return tron ? "tron\n" + source : source; }

// The label table full (100 rows, the "tron" line's included), or one label
// more; references to every label from lines after the last one, a duplicate,
// a label name where a variable could stand, case folding, and names that
// only look like a label's.
std::string label_name(int i) {
    std::string name = "L";
    name += std::to_string(i);
    name += "_X";
    return name;
}

std::string labels_program(bool tron, bool one_too_many) {
    const int count = (tron ? 99 : 100) + (one_too_many ? 1 : 0);
    std::string s;
    for (int i = 1; i <= count; ++i) {
        s += label_name(i);
        s += " PRINT ";
        s += std::to_string(i);
        s += "\n";
    }
    s += "L7_X PRINT 0\n"; // duplicate: reported, the first row stays
    for (int i = count; i >= 1; i -= 3) {
        s += " GOTO ";
        s += label_name(i);
        s += ": GOSUB L1_X\n";
    }
    s += " L50_X = L99_X + NOT_A_LABEL\n"; // labels are found before variables
    s += " PRINT l98_x; L98_X$; L98_\n";    // case folded; "$" or a shorter word: other names
    return traced(tron, s);
}

// The variable and constant table full (150 rows: variables met in
// statements, string variables first met inside quoted strings, constants),
// each found again afterwards; or one name more, met in a statement or inside
// a quoted string.
std::string names_program(bool tron, bool one_too_many, bool in_string, int rows = 150) {
    std::string s = "#CONSTANT FIRST_C = 5\n#CONSTANT TEXT_C$ = \"U5R5\"\n";
    int names = 2;
    for (int i = 0; names < rows; ++i, ++names) {
        if (i % 10 == 9) {
            s += " DRAW \"XS";
            s += std::to_string(i);
            s += "$;XTEXT_C$;\"\n";
        } else {
            s += " V";
            s += std::to_string(i);
            s += " = FIRST_C\n";
        }
    }
    s += " PRINT V0; V147; FIRST_C; TEXT_C$: DRAW \"XS9$;XS139$;\"\n";
    if (one_too_many) s += in_string ? " DRAW \"XNEW_ONE$;\"\n" : " NEW_ONE = 1\n";
    s += " PRINT V1\n";
    return traced(tron, s);
}

// Label lines in every form pass 1 takes them in: new labels followed by a
// blank or ending the line, lower case, "_", "~" and long names; and the
// forms it leaves to the whole way (a "$", a TAB or a control code after the
// label, a duplicate, a keyword, a line number, a line over the limit),
// mixed with empty and code lines, CR LF and CR line ends, past the 2,048th
// label (the table foreseen), up to a last label line without a line end.
// (A NUL byte makes the source no text file.)
std::string label_lines_program(bool tron) {
    std::string s;
    s += "START PRINT 1\n";
    s += "alone\n";
    s += "_UNDER PRINT 2\n";
    s += "TI~LDE PRINT 3\n";
    s += "A_LABEL_LONGER_THAN_THIRTY_TWO_CHARACTERS PRINT 4\n";
    s += "SIXTEEN_LETTERS PRINT 5\n";
    s += "DOLLAR$ PRINT 6\n";
    s += "TABBED\tPRINT 7\n";
    s += std::string("CODED") + '\x01' + "PRINT 8\n";
    s += "START PRINT 9\n"; // a duplicate
    s += "PRINT \"KEYWORD\"\n";
    s += "100 PRINT 10\n";
    s += "200 PRINT 11\n";
    s += "\n \n";
    s += "CRLF PRINT 12\r\nCR PRINT 13\rAFTER_CR PRINT 14\n";
    s += "LONG PRINT \"" + std::string(4100, 'A') + "\"\n";
    s += " GOSUB START: GOSUB ALONE: GOSUB _UNDER: GOTO TI~LDE\n";
    for (int i = 0; i < 2100; ++i) {
        s += "ROW_" + std::to_string(i) + (i % 7 == 0 ? "\n" : " PRINT " + std::to_string(i) + "\n");
        if (i % 500 == 0) s += "\n' a comment\n";
    }
    s += " GOTO ROW_2099: GOTO CRLF: GOTO CR: GOTO A_LABEL_LONGER_THAN_THIRTY_TWO_CHARACTERS\n";
    s += "LAST_ONE PRINT 16";
    return traced(tron, s);
}

// Words that a later step tells by the counters the lookups leave: USR0 and
// DEFUSR9, no rows of the keyword table, right after another keyword on the
// line or the line before, each followed by "=" (a keyword written before an
// "=" is a keyword used as a variable), among labels and new names.
std::string counters_program(bool tron) {
    std::string s = "#CONSTANT ROUTINE = &HE00\n";
    s += "START CLS\n";
    s += " defusr0 = ROUTINE\n";
    s += " PRINT 1: DEFUSR9 = 5: X = USR0(1) + usr9(0)\n";
    s += " GOTO START: usr1 = 2\n";
    s += " IF X THEN NEWNAME = 1 ELSE USR3 = NEWNAME\n";
    return traced(tron, s);
}

struct EdgeCase {
    const char* name;
    std::string (*source)(bool tron);
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

std::string edge_case_name(const ::testing::TestParamInfo<EdgeCase>& param_info) {
    return param_info.param.name;
}

class TablesAtTheirLimits : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(TablesAtTheirLimits, IndexedAndLiteralLookupsAgree) {
    const EdgeCase& c = GetParam();
    for (const bool tron : {false, true}) {
        TempDir src;
        ASSERT_TRUE(src.ok());
        const fs::path in = src.path() / "in";
        fs::create_directory(in);
        ASSERT_TRUE(write_file(in / "src.bas", c.source(tron)));
        bool literal = false;
        run_both_and_compare(std::string(c.name) + (tron ? " with tron" : ""), in, {"src.bas", "-oout.bas"}, nullptr,
                             {}, &literal);
        EXPECT_EQ(literal, tron) << "the run chose the wrong path";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TablesAtTheirLimits,
    ::testing::Values(
        EdgeCase{"HundredLabels", [](bool tron) { return labels_program(tron, false); }},
        EdgeCase{"HundredAndOneLabels", [](bool tron) { return labels_program(tron, true); }},
        EdgeCase{"LabelLineForms", label_lines_program},
        EdgeCase{"CountersLeftByTheLookups", counters_program},
        EdgeCase{"HundredFiftyNames", [](bool tron) { return names_program(tron, false, false); }},
        EdgeCase{"HundredFiftyOneNames", [](bool tron) { return names_program(tron, true, false); }},
        EdgeCase{"HundredFiftyOneNamesInString", [](bool tron) { return names_program(tron, true, true); }},
        // Every two-character name (the constants take none), or one variable more.
        EdgeCase{"EveryName", [](bool tron) { return names_program(tron, false, false, 918); }},
        EdgeCase{"OneNameMore", [](bool tron) { return names_program(tron, true, false, 918); }},
        EdgeCase{"OneNameMoreInString", [](bool tron) { return names_program(tron, true, true, 918); }}),
    edge_case_name);

} // namespace
