// The memory of the tables that grow with the source.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "platform/platform.hpp"

namespace vpx {

// The allocator of the tables that grow with the source: memory of 256 KB
// and more is the platform's table memory (its pages made at once, in large
// pages where the system has them: no fault every 4 KB as the table fills),
// smaller memory the program's heap.
inline constexpr std::size_t LARGE_TABLE = std::size_t{256} << 10;
template <class T>
struct TableAllocator {
    using value_type = T;
    constexpr TableAllocator() = default;
    template <class U>
    constexpr TableAllocator(const TableAllocator<U>&) {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < LARGE_TABLE) return static_cast<T*>(::operator new(bytes));
        void* p = sys::take_table_memory(bytes);
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < LARGE_TABLE) ::operator delete(p);
        else sys::give_back_table_memory(p, bytes);
    }
    template <class U>
    bool operator==(const TableAllocator<U>&) const { return true; }
};
template <class T>
using TableVector = std::vector<T, TableAllocator<T>>;

} // namespace vpx
