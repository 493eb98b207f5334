// Data-driven end-to-end tests: every folder under VOLPEX_CASES is one case,
// run against the real volpex binary (VOLPEX_BINARY). See tests/README.md for
// the case format. The list of tests is computed at run time by scanning the
// cases folder, so adding a case needs no re-run of cmake.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/case_files.hpp"

#ifndef VOLPEX_BINARY
#error "VOLPEX_BINARY must be defined (path of the volpex executable)"
#endif
#ifndef VOLPEX_CASES
#error "VOLPEX_CASES must be defined (path of the cases folder)"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using case_files::read_file;
using case_files::split_lines;

constexpr int kRunTimeoutSeconds = 20;
constexpr int kSetupTimeoutSeconds = 60;
constexpr std::size_t kMaxCapture = std::size_t{64} << 20;  // bytes, stdout + stderr
constexpr std::size_t kContextLines = 2;
constexpr std::size_t kMaxShownLineBytes = 160;
constexpr std::size_t kMaxShownStderrLines = 40;

// ---------------------------------------------------------------------------
// Small file helpers


bool exists_no_follow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}


// Make everything below `dir` removable (setup scripts may chmod things away),
// then remove it.
void make_owner_accessible(const fs::path& dir) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->is_symlink(sec)) continue;
        if (it->is_directory(sec)) {
            make_owner_accessible(it->path());
        } else {
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, sec);
        }
    }
}

void remove_tree(const fs::path& dir) {
    make_owner_accessible(dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec)
        std::cout << "[ warning  ] could not remove " << dir.string() << ": " << ec.message()
                  << "\n";
}

std::string shell_quote(std::string_view s) {
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_-+=./:,@%") == std::string_view::npos) {
        return std::string(s);
    }
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += "'";
    return out;
}

// The working directory's path, as the case files write it.
constexpr std::string_view kWorkMark = "{work}";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The full path of a program on PATH (or the name itself when it holds a
// "/"); empty when there is none.
std::string find_on_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::string full = (d.empty() ? std::string(".") : d) + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Showing bytes

std::string escape_byte(unsigned char c) {
    if (c == '\r') return "\\r";
    if (c == '\t') return "\\t";
    if (c == '\n') return "\\n";
    if (c < 32 || c >= 127) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string s = "\\x";
        s += kHex[(c >> 4) & 0xF];
        s += kHex[c & 0xF];
        return s;
    }
    return std::string(1, static_cast<char>(c));
}

std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) out += escape_byte(static_cast<unsigned char>(c));
    return out;
}

// A piece of a line for display: at most kMaxShownLineBytes bytes, starting a
// little before `focus` so that the interesting column is visible.
// If `caret` is given, it receives the display column of `focus`.
std::string shown_line(std::string_view line, std::size_t focus, std::size_t* caret = nullptr) {
    std::size_t from = 0;
    if (line.size() > kMaxShownLineBytes && focus > kMaxShownLineBytes / 3) {
        from = std::min(focus - kMaxShownLineBytes / 3, line.size() - kMaxShownLineBytes);
    }
    const std::size_t to = std::min(line.size(), from + kMaxShownLineBytes);
    std::string out;
    if (from > 0) out += "...";
    if (caret != nullptr) {
        *caret = out.size() + escape(line.substr(from, std::min(focus, to) - from)).size();
    }
    out += escape(line.substr(from, to - from));
    if (to < line.size()) out += "...";
    return out;
}

struct Line {
    std::string_view text;  // without the '\n'
    bool newline;           // ended by '\n'
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines_of(std::string_view data) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t nl = data.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({data.substr(start), false});
            break;
        }
        lines.push_back({data.substr(start, nl - start), true});
        start = nl + 1;
    }
    return lines;
}

std::string plural(std::size_t n, std::string_view word) {
    std::string s = std::to_string(n) + " " + std::string(word);
    if (n != 1) s += "s";
    return s;
}

// `column` is npos when there is no column to point at.
void show_side(std::ostringstream& out, std::string_view label, const std::vector<Line>& lines,
               std::size_t first, std::size_t last, std::size_t diff_line, std::size_t column) {
    out << "  " << label << ":\n";
    for (std::size_t i = first; i <= last && i < lines.size(); ++i) {
        const bool at_diff = i == diff_line;
        char number[32];
        std::snprintf(number, sizeof number, "%6zu", i + 1);
        std::size_t caret = 0;
        const bool point = at_diff && column != std::string::npos;
        out << (at_diff ? "  > " : "    ") << number << " |"
            << shown_line(lines[i].text, point ? column : 0, point ? &caret : nullptr);
        if (!lines[i].newline) out << "   [no newline at end]";
        out << "\n";
        if (point) out << std::string(4 + 6 + 2 + caret, ' ') << "^\n";
    }
    if (diff_line >= lines.size()) {
        out << "  > " << std::string(6, ' ') << " |[end: " << label << " has only "
            << plural(lines.size(), "line") << "]\n";
    }
}

struct Difference {
    std::string text;  // empty when the two are the same
    int line = 0;      // 1-based line of the first difference
};

// A readable description of how `actual` differs from `expected`.
Difference describe_difference(std::string_view item, std::string_view expected,
                               std::string_view actual) {
    if (expected == actual) return {};
    const std::vector<Line> exp = lines_of(expected);
    const std::vector<Line> act = lines_of(actual);
    std::size_t i = 0;
    while (i < exp.size() && i < act.size() && exp[i] == act[i]) ++i;

    std::size_t column = 0;  // 0-based byte column of the first difference in line i
    if (i < exp.size() && i < act.size()) {
        const std::string_view a = exp[i].text;
        const std::string_view b = act[i].text;
        while (column < a.size() && column < b.size() && a[column] == b[column]) ++column;
    }
    std::size_t offset = 0;  // byte offset of the first difference
    while (offset < expected.size() && offset < actual.size() &&
           expected[offset] == actual[offset]) {
        ++offset;
    }

    std::ostringstream out;
    out << item << " differs: expected " << plural(expected.size(), "byte") << " ("
        << plural(exp.size(), "line") << "), actual " << plural(actual.size(), "byte") << " ("
        << plural(act.size(), "line") << ")\n";
    out << "  first difference at line " << (i + 1);
    if (i < exp.size() && i < act.size()) out << ", column " << (column + 1);
    out << " (byte offset " << offset << ")\n";
    if (i >= act.size()) {
        out << "  actual is shorter: it ends after line " << act.size() << ", expected goes on\n";
    } else if (i >= exp.size()) {
        out << "  actual is longer: expected ends after line " << exp.size() << "\n";
    } else if (exp[i].text == act[i].text) {
        out << "  the lines differ only in the final newline\n";
    }
    const std::size_t first = i > kContextLines ? i - kContextLines : 0;
    const std::size_t last = i + kContextLines;
    const bool both = i < exp.size() && i < act.size();
    const std::size_t point = both ? column : std::string::npos;
    show_side(out, "expected", exp, first, last, i, point);
    show_side(out, "actual", act, first, last, i, point);
    return {out.str(), static_cast<int>(std::min<std::size_t>(i + 1, 1 << 30))};
}

// ---------------------------------------------------------------------------
// Running a process

struct RunResult {
    std::string start_error;  // non-empty: the process could not be started
    bool timed_out = false;
    bool too_much_output = false;
    bool signaled = false;
    int signal_number = 0;
    int status = 0;
    std::string out;
    std::string err;
};

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// In a child about to exec: give up the capabilities that let root ignore
// file modes, so that a case can make a file unreadable (chmod 000) and get
// the same result as root (CI) and as any other user. Fails harmlessly when
// not root. Async-signal-safe (system calls only).
void drop_file_mode_override() {
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    }
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
        const unsigned mask = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        data[0].inheritable &= mask;
        data[0].effective &= mask;
        data[0].permitted &= mask;
        ::syscall(SYS_capset, &header, data);
    }
}

// Runs `program` with `args` (args[0] is argv[0]) in `cwd`; stdin from
// /dev/null; stdout and stderr captured. No shell is involved.
// `input`, when given, is fed to standard input through a pipe (else it is
// /dev/null); the descriptors in `closed` are closed in the child.
RunResult run_process(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& cwd, const std::vector<std::string>& extra_env,
                      int timeout_seconds, bool honour_file_modes,
                      const std::optional<std::string>& input = std::nullopt,
                      const std::vector<int>& closed = {}) {
    RunResult result;
    bool close_in = false, close_out = false, close_err = false;
    for (const int fd : closed) {
        close_in |= fd == 0;
        close_out |= fd == 1;
        close_err |= fd == 2;
    }

    // Everything the child needs is prepared before fork.
    std::vector<std::string> env_strings;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) env_strings.emplace_back(*e);
    for (const std::string& add : extra_env) {
        const std::string key = add.substr(0, add.find('=') + 1);
        std::erase_if(env_strings, [&](const std::string& s) { return s.starts_with(key); });
        env_strings.push_back(add);
    }
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = args;
    std::vector<char*> argv;
    for (std::string& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string cwd_string = cwd.string();

    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    int exec_pipe[2] = {-1, -1};  // reports a failed chdir/exec to the parent
    int in_pipe[2] = {-1, -1};
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
        ::pipe2(exec_pipe, O_CLOEXEC) != 0 || (input && ::pipe2(in_pipe, O_CLOEXEC) != 0)) {
        result.start_error = std::string("pipe: ") + std::strerror(errno);
        for (int* p : {out_pipe, err_pipe, exec_pipe, in_pipe}) {
            close_fd(p[0]);
            close_fd(p[1]);
        }
        return result;
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.start_error = std::string("fork: ") + std::strerror(errno);
        for (int* p : {out_pipe, err_pipe, exec_pipe, in_pipe}) {
            close_fd(p[0]);
            close_fd(p[1]);
        }
        return result;
    }
    if (pid == 0) {
        // Child: only async-signal-safe calls from here on.
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
        if (honour_file_modes) drop_file_mode_override();
        const char* step = "chdir";
        int fd = -1;
        if (::chdir(cwd_string.c_str()) == 0) {
            step = "open /dev/null";
            fd = in_pipe[0] >= 0 ? in_pipe[0] : ::open("/dev/null", O_RDONLY);
        }
        if (fd >= 0) {
            step = "dup2";
            if (::dup2(fd, 0) >= 0 && ::dup2(out_pipe[1], 1) >= 0 && ::dup2(err_pipe[1], 2) >= 0) {
                step = "exec";
                if (close_in) ::close(0);
                if (close_out) ::close(1);
                if (close_err) ::close(2);
                ::execve(program.c_str(), argv.data(), envp.data());
            }
        }
        const int saved = errno;
        const std::size_t step_len = std::strlen(step);
        char message[128];
        std::size_t n = std::min(step_len, sizeof message - 8);
        std::memcpy(message, step, n);
        message[n++] = ':';
        int code = saved;
        char digits[12];
        std::size_t d = 0;
        do {
            digits[d++] = static_cast<char>('0' + code % 10);
            code /= 10;
        } while (code > 0 && d < sizeof digits);
        while (d > 0 && n < sizeof message) message[n++] = digits[--d];
        [[maybe_unused]] const ssize_t ignored = ::write(exec_pipe[1], message, n);
        ::_exit(127);
    }

    ::setpgid(pid, pid);  // also done in the child; whichever comes first
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    close_fd(exec_pipe[1]);
    close_fd(in_pipe[0]);
    // Standard input is written by a thread of its own, so that a child that
    // reads little or nothing of it cannot hold the run.
    std::thread feeder;
    if (in_pipe[1] >= 0) {
        feeder = std::thread([fd = in_pipe[1], data = *input]() mutable {
            std::size_t done = 0;
            while (done < data.size()) {
                const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
    }
    struct JoinFeeder {
        std::thread& t;
        ~JoinFeeder() {
            if (t.joinable()) t.join();
        }
    } join_feeder{feeder};

    // Did exec succeed? The pipe is closed on exec, or carries "step:errno".
    {
        std::string message;
        char buf[128];
        for (;;) {
            const ssize_t n = ::read(exec_pipe[0], buf, sizeof buf);
            if (n > 0) {
                message.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        close_fd(exec_pipe[0]);
        if (!message.empty()) {
            const std::size_t colon = message.rfind(':');
            const int code = std::atoi(message.c_str() + colon + 1);
            result.start_error = message.substr(0, colon) + " failed for " + program + " in " +
                                 cwd_string + ": " + std::strerror(code);
            close_fd(out_pipe[0]);
            close_fd(err_pipe[0]);
            int ignored_status = 0;
            ::waitpid(pid, &ignored_status, 0);
            return result;
        }
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
    int fds[2] = {out_pipe[0], err_pipe[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    bool stop = false;
    while ((fds[0] >= 0 || fds[1] >= 0) && !stop) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            break;
        }
        pollfd pfds[2];
        nfds_t count = 0;
        int which[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            if (fds[k] >= 0) {
                pfds[count].fd = fds[k];
                pfds[count].events = POLLIN;
                pfds[count].revents = 0;
                which[count] = k;
                ++count;
            }
        }
        const int ready =
            ::poll(pfds, count, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            result.start_error = std::string("poll: ") + std::strerror(errno);
            stop = true;
            break;
        }
        for (nfds_t j = 0; j < count; ++j) {
            if (pfds[j].revents == 0) continue;
            const int k = which[j];
            char buf[65536];
            const ssize_t n = ::read(fds[k], buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, static_cast<std::size_t>(n));
                if (result.out.size() + result.err.size() > kMaxCapture) {
                    result.too_much_output = true;
                    stop = true;
                }
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close_fd(fds[k]);
            }
        }
    }
    close_fd(fds[0]);
    close_fd(fds[1]);

    // Wait for the exit, still within the deadline.
    int wstatus = 0;
    bool reaped = false;
    while (!result.timed_out && !stop) {
        const pid_t w = ::waitpid(pid, &wstatus, WNOHANG);
        if (w == pid) {
            reaped = true;
            break;
        }
        if (w < 0 && errno != EINTR) break;
        if (Clock::now() >= deadline) {
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!reaped) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
    }
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signaled = true;
        result.signal_number = WTERMSIG(wstatus);
    }
    return result;
}

std::string describe_death(const RunResult& r) {
    std::ostringstream out;
    if (!r.start_error.empty()) {
        out << "could not start: " << r.start_error;
    } else if (r.timed_out) {
        out << "timed out and was killed";
    } else if (r.too_much_output) {
        out << "wrote more than " << (kMaxCapture >> 20) << " MiB of output and was killed";
    } else if (r.signaled) {
        out << "killed by signal " << r.signal_number << " (" << ::strsignal(r.signal_number)
            << ")";
    } else {
        out << "exit status " << r.status;
    }
    return out.str();
}

std::string show_text_block(std::string_view data, std::size_t max_lines) {
    std::ostringstream out;
    const std::vector<Line> lines = lines_of(data);
    for (std::size_t i = 0; i < lines.size() && i < max_lines; ++i) {
        out << "    |" << shown_line(lines[i].text, 0)
            << (lines[i].newline ? "" : "   [no newline at end]") << "\n";
    }
    if (lines.size() > max_lines)
        out << "    ... (" << (lines.size() - max_lines) << " more lines)\n";
    return out.str();
}

// ---------------------------------------------------------------------------
// The cases

struct Case {
    std::string test_name;
    fs::path dir;
};

std::vector<fs::path> case_folders(const fs::path& root) {
    std::vector<fs::path> dirs;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (!it->is_directory(sec)) continue;
        if (it->path().filename().string().starts_with(".")) continue;
        dirs.push_back(it->path());
    }
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

std::string sanitize(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out += ok ? c : '_';
    }
    if (out.empty()) out = "_";
    return out;
}

std::vector<Case> discover_cases(const fs::path& root) {
    std::vector<Case> cases;
    std::set<std::string> used;
    for (const fs::path& dir : case_folders(root)) {
        std::string name = sanitize(dir.filename().string());
        if (used.count(name) != 0) {
            int n = 2;
            while (used.count(name + "_" + std::to_string(n)) != 0) ++n;
            name += "_" + std::to_string(n);
        }
        used.insert(name);
        cases.push_back({name, dir});
    }
    return cases;
}

std::string trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    const std::size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return "";
    const std::size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

fs::path make_work_dir(const std::string& test_name) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / ("volpex-golden-" + test_name + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) return {};
    return fs::path(templ);
}

class GoldenCase : public testing::Test {};

class GoldenCaseRun : public GoldenCase {
  public:
    explicit GoldenCaseRun(Case c) : case_(std::move(c)) {}

    void TestBody() override {
        const fs::path& dir = case_.dir;
        const std::string binary = VOLPEX_BINARY;
        const std::string here = dir.string();  // where failures with no better place are reported

        // Arguments.
        std::vector<std::string> args;
        if (exists_no_follow(dir / "args")) {
            const std::optional<std::string> text = read_file(dir / "args");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "args").string();
            args = split_lines(*text);
        }

        // Expectations (read before anything runs, so that a broken case fails early).
        std::string expected_stdout;
        if (exists_no_follow(dir / "stdout")) {
            const std::optional<std::string> text = read_file(dir / "stdout");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "stdout").string();
            expected_stdout = *text;
        }
        int expected_status = 0;
        std::string status_at = here;
        int status_line = -1;
        if (exists_no_follow(dir / "status")) {
            status_at = (dir / "status").string();
            status_line = 1;
            const std::optional<std::string> text = read_file(dir / "status");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "status").string();
            const std::string t = trim(*text);
            if (t.empty() || t.size() > 3 ||
                t.find_first_not_of("0123456789") != std::string::npos) {
                ADD_FAILURE_AT(status_at.c_str(), 1)
                    << "the status file must hold a decimal exit status, not \"" << escape(*text)
                    << "\"";
                return;
            }
            expected_status = std::stoi(t);
        }
        std::vector<std::pair<int, std::string>> absent;  // line number, name
        if (exists_no_follow(dir / "absent")) {
            const std::optional<std::string> text = read_file(dir / "absent");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "absent").string();
            int line_no = 0;
            for (const std::string& line : split_lines(*text)) {
                ++line_no;
                if (!line.empty()) absent.emplace_back(line_no, line);
            }
        }

        std::optional<std::string> expected_stderr;
        if (exists_no_follow(dir / "stderr")) {
            expected_stderr = read_file(dir / "stderr");
            ASSERT_TRUE(expected_stderr.has_value()) << "cannot read " << (dir / "stderr").string();
        }
        std::optional<std::string> input;
        if (exists_no_follow(dir / "stdin")) {
            input = read_file(dir / "stdin");
            ASSERT_TRUE(input.has_value()) << "cannot read " << (dir / "stdin").string();
        }
        std::vector<int> closed;
        if (exists_no_follow(dir / "close")) {
            const std::optional<std::string> text = read_file(dir / "close");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "close").string();
            std::istringstream words(*text);
            for (int fd; words >> fd;) {
                ASSERT_TRUE(fd >= 0 && fd <= 2) << "close: only 0, 1 and 2 can be closed, not " << fd;
                closed.push_back(fd);
            }
        }
        // A case for one system only ("system" holds "windows"): it runs
        // only where volpex runs under an emulator.
        const char* emulated = std::getenv("VOLPEX_EMULATOR");
        const bool windows = emulated != nullptr && *emulated != '\0';
        if (exists_no_follow(dir / "system")) {
            const std::optional<std::string> text = read_file(dir / "system");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "system").string();
            if (trim(*text) == "windows" && !windows) GTEST_SKIP() << "a case for the Windows build";
        }
        // Under an emulator, the cases that cannot mean the same there are
        // skipped by name, each with its reason (VOLPEX_SKIP: "NAME reason" lines).
        if (const char* skip = std::getenv("VOLPEX_SKIP"); skip != nullptr && *skip != '\0') {
            const std::optional<std::string> text = read_file(skip);
            ASSERT_TRUE(text.has_value()) << "cannot read " << skip;
            for (const std::string& line : split_lines(*text)) {
                const std::size_t blank = line.find(' ');
                if (line.substr(0, blank) == dir.filename().string())
                    GTEST_SKIP() << (blank == std::string::npos ? std::string("skipped") : line.substr(blank + 1));
            }
        }
        std::vector<std::string> wrap;
        if (exists_no_follow(dir / "wrap")) {
            const std::optional<std::string> text = read_file(dir / "wrap");
            ASSERT_TRUE(text.has_value()) << "cannot read " << (dir / "wrap").string();
            wrap = split_lines(*text);
            ASSERT_FALSE(wrap.empty()) << "wrap: the file names no program";
        }

        // Fresh working directory with a copy of in/.
        work_ = make_work_dir(case_.test_name);
        ASSERT_FALSE(work_.empty())
            << "cannot make a temporary directory: " << std::strerror(errno);
        if (fs::is_directory(dir / "in")) {
            std::error_code ec;
            fs::copy(dir / "in", work_,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
            ASSERT_FALSE(ec) << "cannot copy " << (dir / "in").string() << " to " << work_.string()
                             << ": " << ec.message();
        }

        // setup.
        if (exists_no_follow(dir / "setup")) {
            const std::string setup = fs::absolute(dir / "setup").string();
            const RunResult r = run_process("/bin/sh", {"sh", setup}, work_,
                                            {"VOLPEX_CASE=" + fs::absolute(dir).string()},
                                            kSetupTimeoutSeconds, false);
            if (!r.start_error.empty() || r.timed_out || r.too_much_output || r.signaled ||
                r.status != 0) {
                ADD_FAILURE_AT(setup.c_str(), -1)
                    << "setup failed: " << describe_death(r) << "\n"
                    << "  setup stdout:\n"
                    << show_text_block(r.out, kMaxShownStderrLines) << "  setup stderr:\n"
                    << show_text_block(r.err, kMaxShownStderrLines);
                return;
            }
        }

        // The run: {work} in the arguments and the wrapper stands for the
        // working directory.
        for (std::string& a : args) a = replace_all(a, kWorkMark, work_.string());
        std::vector<std::string> argv;
        std::string program = binary;
        std::vector<std::string> env;
        if (!wrap.empty()) {
            // The wrapper (strace, say) runs volpex: its first word is the
            // program, found on PATH; {volpex} stands for the binary.
            for (const std::string& w : wrap) {
                argv.push_back(replace_all(replace_all(w, kWorkMark, work_.string()), "{volpex}", binary));
            }
            program = find_on_path(argv[0]);
            if (program.empty()) {
                GTEST_SKIP() << argv[0] << " is not installed: the case needs it to run volpex";
            }
            // LeakSanitizer cannot run under a tracer.
            env.push_back("ASAN_OPTIONS=detect_leaks=0");
            argv.insert(argv.end(), args.begin(), args.end());
        } else if (const char* emulator = std::getenv("VOLPEX_EMULATOR"); emulator != nullptr && *emulator != '\0') {
            // Another system's volpex (volpex.exe under wine): the emulator
            // runs the program that VOLPEX_EXE names.
            const char* exe = std::getenv("VOLPEX_EXE");
            ASSERT_TRUE(exe != nullptr && *exe != '\0') << "VOLPEX_EMULATOR is set, VOLPEX_EXE is not";
            program = find_on_path(emulator);
            if (program.empty()) GTEST_SKIP() << emulator << " is not installed";
            argv = {emulator, exe};
            argv.insert(argv.end(), args.begin(), args.end());
        } else {
            argv = {"volpex"};
            argv.insert(argv.end(), args.begin(), args.end());
        }
        RunResult r = run_process(program, argv, work_, env, kRunTimeoutSeconds, true, input, closed);
        r.out = replace_all(r.out, work_.string(), kWorkMark);
        r.err = replace_all(r.err, work_.string(), kWorkMark);
        if (!r.start_error.empty()) {
            ADD_FAILURE_AT(here.c_str(), -1) << "cannot run volpex: " << r.start_error
                                             << "\n  (is it built? expected at " << binary << ")";
            return;
        }
        if (r.timed_out) {
            ADD_FAILURE_AT(here.c_str(), -1)
                << "volpex did not finish within " << kRunTimeoutSeconds << " s and was killed";
        }
        if (r.too_much_output) ADD_FAILURE_AT(here.c_str(), -1) << "volpex " << describe_death(r);

        // Failures about an expected file are reported at that file and line.
        const Difference stdout_diff = describe_difference("stdout", expected_stdout, r.out);
        if (!stdout_diff.text.empty()) {
            ADD_FAILURE_AT((dir / "stdout").string().c_str(), stdout_diff.line) << stdout_diff.text;
        }

        if (!r.timed_out && !r.too_much_output) {
            if (r.signaled) {
                ADD_FAILURE_AT(status_at.c_str(), status_line)
                    << "status: expected " << expected_status << ", but volpex was "
                    << describe_death(r);
            } else if (r.status != expected_status) {
                ADD_FAILURE_AT(status_at.c_str(), status_line)
                    << "status: expected " << expected_status << ", actual " << r.status;
            }
        }

        if (expected_stderr) {
            const Difference stderr_diff = describe_difference("stderr", *expected_stderr, r.err);
            if (!stderr_diff.text.empty()) {
                ADD_FAILURE_AT((dir / "stderr").string().c_str(), stderr_diff.line) << stderr_diff.text;
            }
        } else if (!r.err.empty()) {
            ADD_FAILURE_AT(here.c_str(), -1) << "stderr must be empty, but volpex wrote "
                                             << plural(r.err.size(), "byte") << " to it:\n"
                                             << show_text_block(r.err, kMaxShownStderrLines);
        }

        // files/.
        const fs::path files = dir / "files";
        if (fs::is_directory(files)) {
            std::vector<fs::path> expected_files;
            std::error_code ec;
            for (fs::recursive_directory_iterator it(files, ec), end; !ec && it != end;
                 it.increment(ec)) {
                std::error_code sec;
                if (!it->is_directory(sec)) expected_files.push_back(it->path());
            }
            ASSERT_FALSE(ec) << "cannot list " << files.string() << ": " << ec.message();
            std::sort(expected_files.begin(), expected_files.end());
            for (const fs::path& expected_path : expected_files) {
                const fs::path rel = expected_path.lexically_relative(files);
                const fs::path got = work_ / rel;
                const std::string label = "file " + rel.string();
                const std::optional<std::string> want = read_file(expected_path);
                if (!want) {
                    ADD_FAILURE_AT(expected_path.string().c_str(), -1)
                        << "cannot read expected " << expected_path.string();
                    continue;
                }
                std::error_code sec;
                const fs::file_status st = fs::status(got, sec);
                if (!fs::exists(st)) {
                    ADD_FAILURE_AT(expected_path.string().c_str(), -1)
                        << label << ": expected after the run, but it does not exist (expected "
                        << plural(want->size(), "byte") << ")";
                    continue;
                }
                if (!fs::is_regular_file(st)) {
                    ADD_FAILURE_AT(expected_path.string().c_str(), -1)
                        << label << ": expected a regular file, but it is not one";
                    continue;
                }
                const std::optional<std::string> have = read_file(got);
                if (!have) {
                    ADD_FAILURE_AT(expected_path.string().c_str(), -1)
                        << label << ": exists but cannot be read";
                    continue;
                }
                const Difference diff = describe_difference(label, *want, *have);
                if (!diff.text.empty())
                    ADD_FAILURE_AT(expected_path.string().c_str(), diff.line) << diff.text;
            }
        }

        // absent.
        for (const auto& [line_no, name] : absent) {
            if (exists_no_follow(work_ / name)) {
                ADD_FAILURE_AT((dir / "absent").string().c_str(), line_no)
                    << "absent: " << escape(name) << " must not exist after the run, but it does";
            }
        }

        if (HasFailure()) {
            std::string command = "cd " + shell_quote(work_.string()) + " &&";
            if (wrap.empty()) command += " " + shell_quote(binary);
            for (const std::string& a : argv) {
                if (&a == &argv[0] && wrap.empty()) continue;
                command += " " + shell_quote(a);
            }
            command += " </dev/null";
            std::cout << "[ case     ] " << dir.string() << "\n"
                      << "[ rerun    ] " << command << "\n";
        }
    }

    void TearDown() override {
        if (work_.empty()) return;
        if (HasFailure()) {
            std::cout << "[ kept     ] working directory (state after the run): " << work_.string()
                      << "\n";
        } else {
            remove_tree(work_);
        }
    }

  private:
    Case case_;
    fs::path work_;
};

// Always present, so that there is at least one test and a missing cases
// folder is noticed.
TEST(golden_runner, cases_folder) {
    const fs::path root = VOLPEX_CASES;
    ASSERT_TRUE(fs::is_directory(root)) << "the cases folder does not exist: " << root.string();
    std::cout << "[ info     ] " << plural(case_folders(root).size(), "case") << " in "
              << root.string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that leaves its standard input unread
    testing::InitGoogleTest(&argc, argv);
    for (const Case& c : discover_cases(VOLPEX_CASES)) {
        testing::RegisterTest("golden", c.test_name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [c]() -> GoldenCase* { return new GoldenCaseRun(c); });
    }
    return RUN_ALL_TESTS();
}
