// What the libFuzzer targets share: a private folder to work in, whole runs
// of volpex in-process with their console and files read back, the files
// written for a run, and the comparison of two runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "trace/trace.hpp"

#include "driver/driver.hpp"

namespace fuzz {

inline bool enter_private_directory() {
    char templ[] = "/dev/shm/volpex-fuzz-XXXXXX";
    char* dir = mkdtemp(templ);
    if (!dir) {
        char fallback[] = "/tmp/volpex-fuzz-XXXXXX";
        dir = mkdtemp(fallback);
        if (!dir) return false;
    }
    return chdir(dir) == 0;
}

inline std::string read_all(int fd) {
    std::string text;
    char chunk[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

inline std::string read_file(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return "<none>";
    std::string text = read_all(fd);
    ::close(fd);
    return text;
}

// A failure of the fuzzer's own files (its private folder removed by
// someone, a full /dev/shm) says so, apart from the findings.
[[noreturn]] inline void harness_failure(const char* what, const char* path) {
    std::perror((std::string("fuzz harness: ") + what + " " + path).c_str());
    std::abort();
}

inline void write_file(const char* path, const void* bytes, std::size_t size) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) harness_failure("cannot create", path);
    const auto* p = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n <= 0) harness_failure("cannot write", path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

inline void write_file(const char* path, std::string_view text) { write_file(path, text.data(), text.size()); }

// An empty disk whose track 17, sectors 2-11 (allocation table and
// directory) hold the first bytes given (none: a blank disk).
inline void write_image(const std::uint8_t* bytes, std::size_t size) {
    std::string disk(161280, '\xff');
    const std::size_t at = (17 * 18 + 1) * 256;
    for (std::size_t i = 0; i < size && i < 10 * 256; ++i) disk[at + i] = static_cast<char>(bytes[i]);
    write_file("img.dsk", disk);
}

// What a run leaves: its status, its console and the files it may write.
struct Outcome {
    int status;
    std::string console, output, trace, image, tape;
    bool operator==(const Outcome&) const = default;
};

// One whole run of `argv` (ending in nullptr) in-process, by the path the
// run chooses or by the literal one; its console is caught in memory.
// The files a run may write (out.bas, bug.bas, img.dsk, tape.cas) are read
// and removed.
inline Outcome run(const std::vector<const char*>& argv, bool literal) {
    vpx::always_literal = literal;
    const int console = memfd_create("console", 0);
    if (console < 0) harness_failure("cannot create", "the console's memory file");
    Outcome o;
    o.status = vpx::run_volpex(static_cast<int>(argv.size() - 1), argv.data(), console);
    o.console = read_all(console);
    ::close(console);
    o.output = read_file("out.bas");
    o.trace = read_file("bug.bas");
    o.image = read_file("img.dsk");
    o.tape = read_file("tape.cas");
    ::unlink("tape.cas");
    ::unlink("out.bas");
    ::unlink("bug.bas");
    ::unlink("img.dsk");
    return o;
}

// Aborts, with what differs, when the two runs of one input differ.
inline void same_or_abort(const Outcome& straight, const Outcome& literal) {
    if (straight.status < 0 || straight.status > 2) std::abort();
    if (straight == literal) return;
    std::fprintf(stderr, "the two paths differ: status %d/%d console %d output %d trace %d image %d tape %d\n",
                 straight.status, literal.status, straight.console == literal.console,
                 straight.output == literal.output, straight.trace == literal.trace,
                 straight.image == literal.image, straight.tape == literal.tape);
    std::abort();
}

// The lines of a text, without their line ends (LF, CR LF or CR).
inline std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        at = end + 1;
    }
    return lines;
}

} // namespace fuzz

namespace fuzz {
// The private folder, left at the end of the process as it was made (a
// folder that holds more, such as the logs of -jobs, stays).
inline char private_directory[64];
inline void remove_private_directory() {
    for (const char* name : {"src.bas", "prog.bas", "out.bas", "bug.bas", "img.dsk", "tape.cas"}) ::unlink(name);
    if (::chdir("/") == 0) ::rmdir(private_directory);
}
} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::enter_private_directory() || !::getcwd(fuzz::private_directory, sizeof fuzz::private_directory))
        std::abort();
    std::atexit(fuzz::remove_private_directory);
    return 0;
}
