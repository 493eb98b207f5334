// A translation on memory: the same output and console as a run on files,
// every message with its line and the column of what it names, the names
// with what they became, and no file touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/driver.hpp"

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string ROOT = VOLPEX_SOURCE_ROOT;

// The golden case of the bundled example, run on files, against the same
// source translated on memory.
TEST(MemoryTranslation, GivesTheOutputAndConsoleOfARunOnFiles) {
    const std::string source = read(ROOT + "/examples/demo.bas");
    ASSERT_FALSE(source.empty());
    const vpx::MemoryTranslation run = vpx::translate_text(source);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, read(ROOT + "/tests/cases/example_demo/files/out.bas"));
    EXPECT_EQ(run.console, read(ROOT + "/tests/cases/example_demo/stdout"));
    EXPECT_TRUE(run.messages.empty());
}

TEST(MemoryTranslation, HandsBackEveryMessageWithItsLineAndColumn) {
    const std::string source =
        "START PRINT \"HELLO\n"                 // an open string: a warning about line 1
        " GOSUB DRAW_BORAD\n"                  // no such label
        " IF A = 2 THEN 100\r\n"               // a line that is not written (told at the end of pass 2)
        "DRAW_BOARD RETURN\n"
        " X = &QFF\n";                         // "&" not followed by H or O
    const vpx::MemoryTranslation run = vpx::translate_text(source, {"-q"});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.messages.size(), 4u);
    struct Expected {
        long long line;
        int column;
        vpx::MessageKind kind;
        const char* text;
    };
    const Expected expected[] = {
        {1, 13, vpx::MessageKind::WARNING, "Missing end quote - \"HELLO"},
        {2, 8, vpx::MessageKind::WARNING, "Jump target is not a label - DRAW_BORAD"},
        {5, 6, vpx::MessageKind::WARNING, "'&' not followed by 'H' or 'O' - &Q"},
        {3, 16, vpx::MessageKind::WARNING, "Jump to a line that is not written - 100"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(run.messages[i].line, expected[i].line);
        EXPECT_EQ(run.messages[i].column, expected[i].column);
        EXPECT_EQ(run.messages[i].kind, expected[i].kind);
        EXPECT_EQ(run.messages[i].text, expected[i].text);
    }
    // The console says the same, each message on a line of its own.
    EXPECT_NE(run.console.find("2 Jump target is not a label - DRAW_BORAD\n"), std::string::npos);
}

TEST(MemoryTranslation, HandsBackTheNamesWithWhatTheyBecame) {
    const vpx::MemoryTranslation run =
        vpx::translate_text("#CONSTANT LIVES = 3\nSTART SCORE = LIVES\n GOTO START\n", {"-q"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "2 AA = 3\r\n3 GOTO 2\r\n");
    bool label = false, variable = false, constant = false;
    for (const vpx::NamedThing& n : run.names) {
        label = label || (n.kind == vpx::NamedKind::LABEL && n.name == "START" && n.became == "2");
        variable = variable || (n.kind == vpx::NamedKind::VARIABLE && n.name == "SCORE" && n.became == "AA");
        constant = constant || (n.kind == vpx::NamedKind::CONSTANT && n.name == "LIVES" && n.became == "3");
    }
    EXPECT_TRUE(label);
    EXPECT_TRUE(variable);
    EXPECT_TRUE(constant);
}

// A control line and an error stop on memory: no trace file, nothing written
// in the working folder, and the run after it starts afresh.
TEST(MemoryTranslation, TouchesNoFile) {
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "volpex-memory-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    const vpx::MemoryTranslation first = vpx::translate_text("tron\n PRINT 1\n", {"-q"});
    const vpx::MemoryTranslation second = vpx::translate_text(" PRINT 2\n", {"-q"});
    fs::current_path(old);
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
    EXPECT_EQ(first.output, "1 REM\r\n2 PRINT 1\r\n"); // a control line is written as a label alone is
    EXPECT_EQ(second.output, "1 PRINT 2\r\n");
    EXPECT_EQ(second.status, 0);
}

} // namespace
