// The files of a run, in-process: the bound on the number of lines (lowered
// here: a real source of 2^31 lines would take gigabytes), and the trace
// file that only a control line creates.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "io/files.hpp"

namespace {

namespace fs = std::filesystem;

// A run in a fresh folder; standard output into a file read back.
class FileRun : public testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/volpex-files-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        vpx::max_lines = 2147483647;
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int run(std::vector<const char*> args) {
        args.insert(args.begin(), "volpex");
        args.push_back(nullptr);
        const int fd = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int status = vpx::run_volpex(static_cast<int>(args.size() - 1), args.data(), fd);
        ::close(fd);
        out_ = read("stdout.txt");
        return status;
    }
    fs::path dir_, old_;
    std::string out_;
};

TEST_F(FileRun, TheLinePastTheBoundIsAFatalStopInPassOne) {
    vpx::max_lines = 3;
    // Code lines and comments only count in pass 1 (the fast path); the
    // fourth is read at NEXT_LINE all the same.
    write("src.bas", " PRINT 1\n' A\n PRINT 3\n PRINT 4\n PRINT 5\n");
    write("out.bas", "OLD\n");
    EXPECT_EQ(run({"src.bas", "-oout.bas"}), 1);
    EXPECT_EQ(out_, "Volpex 1.060202 RC0 CoCo Preprocessor.\n4 Too many lines\n");
    EXPECT_EQ(read("out.bas"), ""); // a fatal stop keeps what was written: nothing
    EXPECT_FALSE(fs::exists("bug.bas"));
}

TEST_F(FileRun, ASourceOfExactlyTheBoundIsTranslated) {
    vpx::max_lines = 3;
    write("src.bas", " PRINT 1\n PRINT 2\nLAST END\n");
    EXPECT_EQ(run({"src.bas", "-q", "-oout.bas"}), 0);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(read("out.bas"), "1 PRINT 1\r\n2 PRINT 2\r\n3 END\r\n");
}

TEST_F(FileRun, TheTraceFileIsMadeOnlyWhenAControlLineAsksForIt) {
    write("src.bas", " PRINT 1\n");
    EXPECT_EQ(run({"src.bas", "-q", "-oout.bas"}), 0);
    EXPECT_FALSE(fs::exists("bug.bas"));
    write("src.bas", "echo\n PRINT 1\n");
    write("bug.bas", "OLD TRACE WITH A LONG TAIL\n");
    EXPECT_EQ(run({"src.bas", "-q", "-oout.bas"}), 0);
    EXPECT_EQ(read("bug.bas"), "\r\n****** 2  PRINT 1\r\n****** 3 ");
}

TEST_F(FileRun, EveryDescriptorOfARunIsClosedAtItsEnd) {
    write("src.bas", "echo\n PRINT 1\n");
    run({"src.bas", "-q", "-oout.bas"});
    const int probe = ::open("/dev/null", O_RDONLY);
    for (int i = 0; i < 50; ++i) run({"src.bas", "-q", "-oout.bas"});
    const int after = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(after, probe + 1);
    ::close(probe);
    ::close(after);
}

} // namespace
