// The memory of the tables that grow with the source.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "platform/platform.hpp"

namespace vpx {

// The memory of the tables that grow with the source: 256 KB and more is
// the platform's table memory (zero, its pages made at once, in large pages
// where the system has them: no fault every 4 KB as the table fills),
// smaller memory the program's heap (zeroed when asked).
inline constexpr std::size_t LARGE_TABLE = std::size_t{256} << 10;
inline void* take_table_bytes(std::size_t bytes, bool zeroed) {
    if (bytes < LARGE_TABLE) {
        void* p = ::operator new(bytes);
        return zeroed ? std::memset(p, 0, bytes) : p;
    }
    void* p = sys::take_table_memory(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
inline void give_back_table_bytes(void* p, std::size_t bytes) {
    if (bytes < LARGE_TABLE) ::operator delete(p);
    else sys::give_back_table_memory(p, bytes);
}

// The allocator of a table's rows in that memory.
template <class T>
struct TableAllocator {
    using value_type = T;
    constexpr TableAllocator() = default;
    template <class U>
    constexpr TableAllocator(const TableAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(take_table_bytes(n * sizeof(T), false)); }
    void deallocate(T* p, std::size_t n) { give_back_table_bytes(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TableAllocator<U>&) const { return true; }
};
template <class T>
using TableVector = std::vector<T, TableAllocator<T>>;

} // namespace vpx
