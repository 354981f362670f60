/*
 * Replaces the global allocation operators with versions over malloc and aligned_alloc that bump
 * one atomic counter per request. The throwing, nothrow, array and over-aligned forms of new are
 * all replaced, and each path reaches the counter exactly once. Memory from either source is
 * released with free, so the deletes here are all alike and none touches the count, which only
 * grows.
 */
#include "tests/support/CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made while other globals are constructed are counted too.
std::atomic<long> g_allocations{0};
}

namespace TestSupport {
long HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

namespace {
// Alignment 64 is above the usual default for new, so this type goes through the align_val_t
// forms.
struct alignas(64) Aligned {
    char bytes[64];
};
// Escaping through a volatile pointer keeps the allocations in the program.
void* volatile g_sink = nullptr;
}  // namespace

void AllocateTwiceOutOfSight() {
    int* plain = new int(3);
    g_sink = plain;
    delete static_cast<int*>(g_sink);
    Aligned* aligned = new Aligned();
    g_sink = aligned;
    delete static_cast<Aligned*>(g_sink);
}
}  // namespace TestSupport

// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may answer null, which would look like a failure, so at least one byte is asked
    // for.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards without counting, or an array would count twice.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Over-aligned types (alignas above the default) come through these.
namespace {
void* AlignedAllocate(std::size_t size, std::align_val_t align) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 70 bytes at 64 become 128, and 0 becomes
    // 64.
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}
}  // namespace

void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AlignedAllocate(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AlignedAllocate(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AlignedAllocate(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
