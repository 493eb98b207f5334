// The table of messages: what report() prints and counts, each text against
// the README's form of it, and the README's section "Messages" against the
// table, both ways: no message of the table may be missing from the README,
// and the README may list no message about the source that the table lacks.
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.hpp"
#include "core/run.hpp"
#include "io/stop.hpp"
#include "unit_support.hpp"

namespace {

using vpx::Message;
using vpx::MessageKind;

class Messages : public vpx_test::VpxTest {};

const char* kind_name(MessageKind kind) {
    switch (kind) {
    case MessageKind::ERROR: return "error";
    case MessageKind::WARNING: return "warning";
    case MessageKind::REPORT: return "report";
    case MessageKind::STOP: return "stop";
    }
    return "?";
}

std::vector<Message> all_messages() {
    std::vector<Message> all;
    for (int m = 0; m < static_cast<int>(Message::COUNT); ++m) all.push_back(static_cast<Message>(m));
    return all;
}

// Runs report() and tells whether it stopped the run (with status 1).
bool stopped(Message m, std::initializer_list<vpx::MessageValue> values) {
    try {
        vpx::report(m, values);
    } catch (const vpx::RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
        return true;
    }
    return false;
}

TEST_F(Messages, ReportPrintsTheLineNumberAndTheValuesAndCountsByKind) {
    vpx::run.LINE_NUMBER = 12;
    const std::string odd("A\0\xff\n-", 5); // a value may hold any byte
    EXPECT_FALSE(stopped(Message::DUPLICATE_LABEL, {std::string_view(odd)}));
    EXPECT_EQ(console_text(), "12 Duplicate line label  - " + odd + "\n");
    EXPECT_EQ(vpx::run.ERRORS, 1);
    EXPECT_EQ(vpx::run.WARNINGS, 0);

    std::string before = console_text();
    EXPECT_FALSE(stopped(Message::LINE_TOO_LONG_FOR_COCO, {std::size_t{250}, std::size_t{249}}));
    EXPECT_EQ(console_text().substr(before.size()), "12 Line too long for the CoCo - 250 characters, at most 249\n");
    EXPECT_EQ(vpx::run.ERRORS, 1);
    EXPECT_EQ(vpx::run.WARNINGS, 1);

    before = console_text();
    EXPECT_FALSE(stopped(Message::CONTROL_CHARACTER_CODE, {-61, 12}));
    EXPECT_EQ(console_text().substr(before.size()), "12 -61 at 12\n");
    EXPECT_EQ(vpx::run.ERRORS, 1);
    EXPECT_EQ(vpx::run.WARNINGS, 1);

    before = console_text();
    EXPECT_TRUE(stopped(Message::TOO_MANY_VARIABLES, {}));
    EXPECT_EQ(console_text().substr(before.size()), "12 Too many variables\n"); // a stop ends with a line end

    before = console_text();
    EXPECT_TRUE(stopped(Message::LINE_TOO_LONG_TO_TRANSLATE, {4096}));
    EXPECT_EQ(console_text().substr(before.size()), "12 Line too long to translate - more than 4096 characters\n");
    EXPECT_EQ(vpx::run.ERRORS, 1);
    EXPECT_EQ(vpx::run.WARNINGS, 1);
}

TEST_F(Messages, TheEditorFormNamesTheSourceTheLineTheKindAndThePosition) {
    const char* const argv[] = {"volpex", "games/guess.bas", "-e", "-oGUESS.BAS"};
    vpx::options.arg_count = 4;
    vpx::options.arg_vector = argv;
    vpx::options.editor = true;
    vpx::run.LINE_NUMBER = 7;
    EXPECT_FALSE(stopped(Message::DUPLICATE_LABEL, {std::string_view("START")}));
    EXPECT_FALSE(stopped(Message::JUMP_TARGET_NOT_LABEL, {std::string_view("TOPP")}));
    EXPECT_FALSE(stopped(Message::JUMP_TO_UNWRITTEN_LINE, {12, std::string_view("100")}));
    EXPECT_FALSE(stopped(Message::CONTROL_CHARACTER_CODE, {27, 4}));
    EXPECT_TRUE(stopped(Message::TOO_MANY_VARIABLES, {}));
    EXPECT_EQ(console_text(), "games/guess.bas:7: error: Duplicate line label  - START\n"
                              "games/guess.bas:7: warning: Jump target is not a label - TOPP\n"
                              "games/guess.bas:12: warning: Jump to a line that is not written - 100\n"
                              "games/guess.bas:7:4: note: 27 at 4\n"
                              "games/guess.bas:7: error: Too many variables\n");
    // What is not about a source line stays as it is.
    const std::string before = console_text();
    EXPECT_TRUE(stopped(Message::NEXT_WITHOUT_FOR, {}));
    EXPECT_EQ(console_text().substr(before.size()), "next without for\n");
}

TEST_F(Messages, EveryStopOfTheTableStopsAndNothingElseDoes) {
    for (Message m : all_messages()) {
        const vpx::MessageText& t = vpx::message_text(m);
        SCOPED_TRACE(t.readme);
        const long long errors = vpx::run.ERRORS, warnings = vpx::run.WARNINGS;
        EXPECT_EQ(stopped(m, {1, 2, 3}), t.kind == MessageKind::STOP);
        EXPECT_EQ(vpx::run.ERRORS - errors, t.kind == MessageKind::ERROR ? 1 : 0);
        EXPECT_EQ(vpx::run.WARNINGS - warnings, t.kind == MessageKind::WARNING ? 1 : 0);
    }
}

// The README's form of a message holds the fixed pieces of its text in their
// order, the line number as "N ": "%L Duplicate line label  - %s\n" and
// "N Duplicate line label  - NAME".
TEST(MessageTable, EachReadmeFormHoldsTheFixedPiecesOfItsText) {
    for (Message m : all_messages()) {
        const vpx::MessageText& t = vpx::message_text(m);
        SCOPED_TRACE(t.text);
        std::string_view text = t.text;
        const std::string_view readme = t.readme;
        ASSERT_FALSE(readme.empty());
        std::size_t at = 0; // where the next piece is looked for in readme
        if (text.starts_with("%L ") || text.starts_with("%N ")) {
            EXPECT_TRUE(readme.starts_with("N ")) << readme;
            text.remove_prefix(3);
            at = 2;
        } else {
            EXPECT_FALSE(readme.starts_with("N ")) << readme;
        }
        while (!text.empty()) {
            std::size_t end = 0;
            while (end < text.size() && !(text[end] == '%' && end + 1 < text.size())) ++end;
            std::string_view piece = text.substr(0, end);
            text.remove_prefix(end < text.size() ? end + 2 : end);
            while (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
            while (!piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
            if (piece.empty()) continue;
            const std::size_t found = readme.find(piece, at);
            ASSERT_NE(found, std::string_view::npos) << "\"" << piece << "\" in \"" << readme << "\"";
            at = found + piece.size();
        }
    }
}

TEST(MessageTable, EachReadmeFormIsOnce) {
    std::map<std::string, int> seen;
    for (Message m : all_messages()) ++seen[vpx::message_text(m).readme];
    for (const auto& [form, n] : seen) EXPECT_EQ(n, 1) << form;
}

// --- the README ----------------------------------------------------------------

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// The cells of a table row "| a | b \| c | d |" (an escaped bar stays in its cell).
std::vector<std::string> cells(std::string_view row) {
    std::vector<std::string> out;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            out.push_back(trim(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return out;
}

std::vector<std::string> code_spans(std::string_view cell) {
    std::vector<std::string> spans;
    for (std::size_t open = cell.find('`'); open != std::string_view::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string_view::npos) break;
        spans.emplace_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return spans;
}

bool is_separator(std::string_view row) {
    return row.find_first_not_of("|-: ") == std::string_view::npos;
}

struct ReadmeMessage {
    std::string kind;
    int line;
};

// The messages of the README's tables under "## Messages": the code spans of
// each row's first cell, with their kind from the row's "kind" column, else
// from the heading the table stands under ("Warnings ...", "Fatal stops").
// The problems of the command line and the files ("volpex: ...") are the
// refusals of io/files.cpp, not messages of this table.
std::map<std::string, ReadmeMessage> readme_messages(const std::string& path, std::vector<std::string>& faults) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::map<std::string, ReadmeMessage> found;
    std::string line, heading;
    bool inside = false, in_table = false;
    int kind_column = -1;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.starts_with("## ")) {
            inside = trim(line.substr(3)) == "Messages";
            continue;
        }
        if (!inside) continue;
        if (line.starts_with("### ")) {
            heading = trim(line.substr(4));
            continue;
        }
        if (!line.starts_with("|")) {
            in_table = false;
            continue;
        }
        const std::vector<std::string> row = cells(line);
        if (!in_table) { // the header
            in_table = true;
            kind_column = -1;
            for (std::size_t i = 0; i < row.size(); ++i)
                if (row[i] == "kind") kind_column = static_cast<int>(i);
            continue;
        }
        if (is_separator(line) || row.empty()) continue;
        const std::vector<std::string> spans = code_spans(row[0]);
        if (spans.empty()) {
            faults.push_back("README.md:" + std::to_string(number) + ": a message row without a code span");
            continue;
        }
        if (spans[0].starts_with("volpex: ")) continue;
        std::string kind;
        if (kind_column >= 0 && static_cast<std::size_t>(kind_column) < row.size())
            kind = row[static_cast<std::size_t>(kind_column)];
        else if (heading.starts_with("Warnings"))
            kind = "warning";
        else if (heading == "Fatal stops")
            kind = "stop";
        else
            faults.push_back("README.md:" + std::to_string(number) + ": no kind for the row under \"" + heading +
                             "\"");
        for (const std::string& span : spans) {
            if (found.contains(span))
                faults.push_back("README.md:" + std::to_string(number) + ": `" + span + "` is listed twice");
            found[span] = {kind, number};
        }
    }
    return found;
}

TEST(MessageTable, TheReadmeListsEveryMessageOfTheTableAndNoOther) {
    std::vector<std::string> faults;
    const std::map<std::string, ReadmeMessage> readme = readme_messages(VOLPEX_README, faults);
    ASSERT_FALSE(readme.empty()) << "no messages found under \"## Messages\" in " << VOLPEX_README;
    std::map<std::string, std::string> table;
    for (Message m : all_messages()) {
        const vpx::MessageText& t = vpx::message_text(m);
        table[t.readme] = kind_name(t.kind);
    }
    for (const auto& [form, kind] : table) {
        const auto it = readme.find(form);
        if (it == readme.end())
            faults.push_back("the README does not list `" + form + "` (" + kind + ")");
        else if (it->second.kind != kind)
            faults.push_back("README.md:" + std::to_string(it->second.line) + ": `" + form + "` is listed as " +
                             (it->second.kind.empty() ? "nothing" : it->second.kind) + ", the table has " + kind);
    }
    for (const auto& [form, listed] : readme)
        if (!table.contains(form))
            faults.push_back("README.md:" + std::to_string(listed.line) + ": `" + form +
                             "` is no message of the table (core/messages.cpp)");
    std::ostringstream all;
    for (const std::string& f : faults) all << f << "\n";
    EXPECT_TRUE(faults.empty()) << all.str();
}

} // namespace
