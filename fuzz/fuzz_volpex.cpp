// libFuzzer target: one whole translation in-process per input. The first
// byte chooses the switches (-l, -q, -x, -d, -s, -e, -c); the rest is the source, whose
// control lines may switch tracing on. With -d the run finds an existing
// disk image whose allocation table and directory are the source's first
// bytes, so that damaged images are tried too; with -c it writes a .cas
// file. Each input is translated twice,
// by the path the run chooses (the fast one for a source without control
// lines) and by the literal statement-by-statement path, and everything the
// two runs leave must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <sys/mman.h>
#include <vector>

#include "trace/trace.hpp"

#include "driver/driver.hpp"

namespace {
bool enter_private_directory() {
    char templ[] = "/dev/shm/volpex-fuzz-XXXXXX";
    char* dir = mkdtemp(templ);
    if (!dir) {
        char fallback[] = "/tmp/volpex-fuzz-XXXXXX";
        dir = mkdtemp(fallback);
        if (!dir) return false;
    }
    return chdir(dir) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!enter_private_directory()) std::abort();
    return 0;
}

namespace {
std::string read_all(int fd) {
    std::string text;
    char chunk[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

std::string read_file(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return "<none>";
    std::string text = read_all(fd);
    ::close(fd);
    return text;
}

struct Outcome {
    int status;
    std::string console, output, trace, image, tape;
    bool operator==(const Outcome&) const = default;
};

// An empty disk whose track 17, sectors 2-11 (allocation table and
// directory) hold the first bytes given.
void write_image(const std::uint8_t* bytes, std::size_t size) {
    std::string disk(161280, '\xff');
    const std::size_t at = (17 * 18 + 1) * 256;
    for (std::size_t i = 0; i < size && i < 10 * 256; ++i) disk[at + i] = static_cast<char>(bytes[i]);
    const int fd = ::open("img.dsk", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, disk.data(), disk.size()) != static_cast<ssize_t>(disk.size())) std::abort();
    ::close(fd);
}

Outcome translate(const std::vector<const char*>& argv, bool literal) {
    vpx::always_literal = literal;
    const int console = memfd_create("console", 0);
    if (console < 0) std::abort();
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t switches = size > 0 ? data[0] : 0;
    const std::uint8_t* source = size > 0 ? data + 1 : data;
    const std::size_t source_size = size > 0 ? size - 1 : 0;

    const int fd = ::open("src.bas", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < source_size) {
        const ssize_t n = ::write(fd, source + done, source_size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);

    std::vector<const char*> argv = {"volpex", "src.bas"};
    if (switches & 1) argv.push_back("-l");
    if (switches & 2) argv.push_back("-q");
    if (switches & 4) argv.push_back("-x");
    if (switches & 16) argv.push_back("-s");
    if (switches & 32) argv.push_back("-e");
    argv.push_back("-oout.bas");
    const bool disk = (switches & 8) != 0;
    if (disk) argv.push_back("-dimg.dsk");
    if (switches & 64) argv.push_back("-ctape.cas");
    argv.push_back(nullptr);

    if (disk) write_image(source, source_size);
    const Outcome straight = translate(argv, false);
    if (disk) write_image(source, source_size);
    const Outcome literal = translate(argv, true);
    if (straight.status < 0 || straight.status > 2) std::abort();
    if (!(straight == literal)) {
        std::fprintf(stderr, "the two paths differ: status %d/%d console %d output %d trace %d image %d tape %d\n",
                     straight.status, literal.status, straight.console == literal.console,
                     straight.output == literal.output, straight.trace == literal.trace,
                     straight.image == literal.image, straight.tape == literal.tape);
        std::abort();
    }
    return 0;
}
