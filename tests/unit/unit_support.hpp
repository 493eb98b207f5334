// Shared helpers of the unit tests: a fixture that starts every test from a
// fresh run state and captures standard output and the trace file.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <atomic>

#include "platform/platform.hpp"

#include "driver/driver.hpp"
#include "io/console.hpp"
#include "trace/routine.hpp"
#include "core/strval.hpp"
#include "trace/trace.hpp"
#include "scan/scan.hpp"

namespace vpx_test {

// A new, empty file that has no name (removed at once), open for reading
// and writing in binary: -1 when none can be made.
inline int unnamed_temp_file() {
    static std::atomic<int> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = "volpex_unit_" + std::to_string(vpx::sys::getpid()) + "_" + std::to_string(serial++);
        const int fd = vpx::sys::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) continue;
        vpx::sys::unlinkat(AT_FDCWD, path.c_str(), 0);
        return fd;
    }
    return -1;
}

// Sends everything a Writer writes to a temporary file that the test reads back.
class Capture {
public:
    explicit Capture(vpx::Writer& writer) : writer_(writer), fd_(unnamed_temp_file()) {
        if (fd_ < 0) throw std::runtime_error("no temporary file");
        writer_.attach(fd_);
    }
    ~Capture() {
        writer_.flush();
        writer_.attach(-1);
        vpx::sys::close(fd_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Everything written since the capture began.
    std::string text() {
        writer_.flush();
        std::string all;
        char chunk[4096];
        const int fd = fd_;
        const long long end = vpx::sys::lseek(fd, 0, SEEK_CUR);
        vpx::sys::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long long n = vpx::sys::read(fd, chunk, sizeof chunk);
            if (n <= 0) break;
            all.append(chunk, static_cast<std::size_t>(n));
        }
        vpx::sys::lseek(fd, end, SEEK_SET);
        return all;
    }

private:
    vpx::Writer& writer_;
    int fd_;
};

// The trace file turns every "\n" into CR LF.
inline std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A value of exactly n characters (n may pass the 256 limit, up to the buffer).
inline vpx::StrVal value_of(std::string_view text) {
    vpx::StrVal v;
    for (std::size_t i = 0; i < text.size(); ++i) v.buf[i] = text[i];
    v.len = static_cast<int>(text.size());
    return v;
}

// n characters cycling through the 26 letters from `first`.
inline std::string letters(int n, char first) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
    return s;
}

inline std::string str(vpx::Text v) { return std::string(v.view()); }

// --- real programs, for the tests that run over all of them ------------------

// A file's bytes as they are.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The BASIC programs that golden cases expect (tests/cases/*/files/, any
// depth, .bas in any case of letters), each with its case's folder.
inline std::vector<std::pair<std::filesystem::path, std::filesystem::path>> golden_outputs() {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> found;
    for (const auto& c : std::filesystem::directory_iterator(std::string(VOLPEX_SOURCE_ROOT) + "/tests/cases")) {
        const auto files = c.path() / "files";
        if (!std::filesystem::is_directory(files)) continue;
        for (const auto& f : std::filesystem::recursive_directory_iterator(files)) {
            std::string ending = f.path().extension().string();
            for (char& ch : ending) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (f.is_regular_file() && ending == ".bas") found.emplace_back(c.path(), f.path());
        }
    }
    return found;
}

// The programs of examples/.
inline std::vector<std::filesystem::path> example_sources() {
    std::vector<std::filesystem::path> found;
    for (const auto& f : std::filesystem::directory_iterator(std::string(VOLPEX_SOURCE_ROOT) + "/examples"))
        if (f.path().extension() == ".bas") found.push_back(f.path());
    return found;
}

class VpxTest : public ::testing::Test {
protected:
    void SetUp() override {
        vpx::reset_all();
        vpx::trace.literal_path = true; // the routines under test are the literal path's
        out_.emplace(vpx::console());
        trace_.emplace(vpx::bug());
    }
    void TearDown() override {
        trace_.reset();
        out_.reset();
        vpx::reset_all();
    }

    std::string console_text() { return out_->text(); }
    std::string trace_text() { return trace_->text(); }

    // The line as the driver leaves it before the first character is read.
    static void set_line(std::string_view text) {
        vpx::line.IN_LINE_S = value_of(text);
        vpx::run.I_LINE_LENGTH = vpx::len(vpx::line.IN_LINE_S);
        vpx::scan.IN_LINE_CHAR_COUNTER = 0;
        vpx::scan.LAST_CH = vpx::ASC_TILDE;
    }
    // The first character, as COLUMN_ONE reads it (resume point 15).
    static void read_first() { vpx::gosub(15, vpx::GET_IN_LINE_CHAR); }
    // A further character, as PARSE_GET_NEXT_CH reads it (resume point 21).
    static void read_next() { vpx::gosub(21, vpx::GET_IN_LINE_CHAR); }
    // Makes the character at `position` (1-based) the current one.
    static void go_to(int position) {
        if (vpx::scan.IN_LINE_CHAR_COUNTER == 0) read_first();
        while (vpx::scan.IN_LINE_CHAR_COUNTER < position) read_next();
    }
    // Switches the statement lines of the trace on, as the control line "tron" does.
    static void tron_on() {
        vpx::trace.tron = 1;
        vpx::trace.lines = true;
    }

private:
    std::optional<Capture> out_;
    std::optional<Capture> trace_;
};

} // namespace vpx_test
