// Sixteen bytes at once, a lane each (SSE2 on x86-64, plain code where the
// machine has no such registers): a test gives all ones in a lane that
// passes it and zero in one that does not.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vpx {

using Lanes = std::uint8_t __attribute__((vector_size(16)));

inline Lanes load_lanes(const char* p) {
    Lanes b;
    std::memcpy(&b, p, sizeof b);
    return b;
}
// The lanes from lo to lo + n - 1.
inline Lanes in_range(Lanes b, std::uint8_t lo, std::uint8_t n) {
    return reinterpret_cast<Lanes>(static_cast<Lanes>(b - lo) < n);
}
inline Lanes equal(Lanes b, std::uint8_t value) { return reinterpret_cast<Lanes>(b == value); }
// The first lane that passes the test, 16 when none does.
inline int first_passed(Lanes test) {
    std::uint64_t half[2];
    std::memcpy(half, &test, sizeof half);
    if (half[0] != 0) return std::countr_zero(half[0]) / 8;
    if (half[1] != 0) return 8 + std::countr_zero(half[1]) / 8;
    return 16;
}
// The first lane that fails the test, 16 when none does.
inline int first_failed(Lanes test) { return first_passed(~test); }

} // namespace vpx
