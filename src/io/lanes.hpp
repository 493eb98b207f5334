// Sixteen bytes at once, a lane each (SSE2 on x86-64, plain code where the
// machine has no such registers): a test gives all ones in a lane that
// passes it and zero in one that does not.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vpx {

using Lanes = std::uint8_t __attribute__((vector_size(16)));

inline Lanes load_lanes(const char* p) {
    Lanes b;
    std::memcpy(&b, p, sizeof b);
    return b;
}
using SignedLanes = std::int8_t __attribute__((vector_size(16)));
// The lanes from lo to lo + n - 1 (n at most 128): moved so that lo is the
// lowest signed value, one signed comparison (SSE2 has no unsigned one).
inline Lanes in_range(Lanes b, std::uint8_t lo, std::uint8_t n) {
    const auto moved = reinterpret_cast<SignedLanes>(b + static_cast<std::uint8_t>(0x80 - lo));
    return reinterpret_cast<Lanes>(moved < static_cast<std::int8_t>(n - 128));
}
inline Lanes equal(Lanes b, std::uint8_t value) { return reinterpret_cast<Lanes>(b == value); }
// One bit a lane, lane 0 lowest: set where the lane passes the test.
inline unsigned lane_bits(Lanes test) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(test)));
#else
    unsigned bits = 0;
    for (int k = 0; k < 16; ++k) bits |= (test[k] & 1u) << k;
    return bits;
#endif
}
// The first lane that passes the test, 16 when none does.
inline int first_passed(Lanes test) { return std::countr_zero(lane_bits(test) | 0x10000u); }
// The first lane that fails the test, 16 when none does.
inline int first_failed(Lanes test) { return std::countr_zero(~lane_bits(test)); }

} // namespace vpx
