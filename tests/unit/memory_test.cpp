// Allocation failures under a small memory limit (set in a child process):
// "volpex: out of memory" and status 2, the old output unchanged, never a
// signal. Not under AddressSanitizer, which reserves far more address space
// than any such limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "driver/driver.hpp"
#include "platform/platform.hpp"
#include "trace/frames.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define VPX_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VPX_NO_MEMORY_LIMIT 1
#endif
#endif
#ifndef VPX_NO_MEMORY_LIMIT
#define VPX_NO_MEMORY_LIMIT 0
#endif

namespace {

// The address space in use now and 64 MiB more: the most this process may map.
void limit_memory() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t most = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
    const rlimit limit {most, most};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A source of 512 MiB (sparse: it takes no room) does not fit the limit.
void run_a_source_past_the_limit() {
    char dir[] = "/tmp/volpex-memory-XXXXXX";
    if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::_Exit(3);
    { std::ofstream("out.bas") << "THE OLD OUTPUT\n"; }
    const int src = ::open("src.bas", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (src < 0 || ::ftruncate(src, off_t{512} << 20) != 0) std::_Exit(3);
    ::close(src);
    limit_memory();
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* args[] = {"volpex", "src.bas", "-oout.bas", nullptr};
    const int status = vpx::run_volpex(3, args, out);
    ::close(out);
    const bool said = read_file("stdout.txt") == "volpex: out of memory\n";
    const bool kept = read_file("out.bas") == "THE OLD OUTPUT\n";
    ::unlink("src.bas");
    ::unlink("out.bas");
    ::unlink("stdout.txt");
    ::chdir("/");
    ::rmdir(dir);
    std::_Exit(status == 2 && said && kept ? 0 : 1);
}

// The frame stack grows until the limit: its growth fails with bad_alloc,
// which the run turns into its refusal.
void grow_the_frame_stack_past_the_limit() {
    limit_memory();
    try {
        for (;;) vpx::push_call(1);
    } catch (const std::bad_alloc&) {
        std::_Exit(vpx::frame_depth() > vpx::FRAME_SLOTS ? 0 : 1);
    }
}

#define SKIP_UNDER_ASAN()                                                                      \
    if (VPX_NO_MEMORY_LIMIT) GTEST_SKIP() << "AddressSanitizer maps more address space than the limit"

TEST(OutOfMemory, ASourcePastTheMemoryLimitIsRefusedWithStatus2) {
    SKIP_UNDER_ASAN();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_a_source_past_the_limit(), testing::ExitedWithCode(0), "");
}

TEST(OutOfMemory, TheFrameStackPastTheMemoryLimitFailsWithBadAlloc) {
    SKIP_UNDER_ASAN();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(grow_the_frame_stack_past_the_limit(), testing::ExitedWithCode(0), "");
}

// Memory of 2 MiB and more is taken as a larger map placed on the large
// pages' bounds, whose ends are given back. A size that ends inside a page
// (a source's size and one byte) gives back the rest of the map all the
// same: the page after the last one kept is no longer mapped.
TEST(LargeMemory, TheMapBeyondTheMemoryKeptIsGivenBack) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t size = (std::size_t{2} << 20) + 2 * page + 1234;
    char* const p = static_cast<char*>(vpx::sys::take_memory(size));
    ASSERT_NE(p, nullptr);
    p[0] = 'A';
    p[size - 1] = 'Z'; // the memory is there to its last byte
    if (reinterpret_cast<std::uintptr_t>(p) % (std::size_t{2} << 20) != 0) {
        vpx::sys::give_back_memory(p, size);
        GTEST_SKIP() << "the system took the memory without large pages";
    }
    char* const after = p + (size + page - 1) / page * page;
    errno = 0;
    EXPECT_EQ(::msync(after, page, MS_ASYNC), -1);
    EXPECT_EQ(errno, ENOMEM) << "the page after the memory kept is still mapped";
    vpx::sys::give_back_memory(p, size);
}

} // namespace
