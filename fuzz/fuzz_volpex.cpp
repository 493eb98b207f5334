// libFuzzer target: one whole translation in-process per input. The first
// byte chooses the switches (-l, -q, -x); the rest is the source, whose
// control lines may switch tracing on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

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
    argv.push_back("-oout.bas");
    argv.push_back(nullptr);

    const int status = vpx::run_volpex(static_cast<int>(argv.size() - 1), argv.data(), -1);
    if (status < 0 || status > 2) std::abort();
    return 0;
}
