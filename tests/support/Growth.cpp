// What a measured step allocates on its own thread: the test programs take malloc and its kin (and with them
// operator new, Qt's containers and libxml2) through these wrappers, which hand every call to the C
// library and, only while a step is measured, count its blocks and bytes. The count is what the
// code under test asks for, whatever the allocator still holds from before or hands back later.
//
// Sanitizer builds keep their own allocator: there nothing is counted and a step reports no memory.
#include "support/Growth.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TVK_GROWTH_NO_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TVK_GROWTH_NO_COUNT 1
#endif

namespace {

// Only the thread that measures counts: what other threads of the test program do is not the step's.
constinit thread_local bool g_counting = false;
constinit std::atomic<long long> g_blocks{0};
constinit std::atomic<long long> g_bytes{0};     // bytes of every block asked for
constinit std::atomic<long long> g_inUse{0};     // bytes taken less bytes given back
constinit std::atomic<long long> g_peakInUse{0}; // the highest g_inUse

#ifndef TVK_GROWTH_NO_COUNT
void countTaken(void* p)
{
    if (p == nullptr || !g_counting)
        return;
    const auto size = static_cast<long long>(malloc_usable_size(p));
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    const long long now = g_inUse.fetch_add(size, std::memory_order_relaxed) + size;
    long long peak = g_peakInUse.load(std::memory_order_relaxed);
    while (now > peak && !g_peakInUse.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void countGiven(void* p)
{
    if (p == nullptr || !g_counting)
        return;
    g_inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
#endif

} // namespace

#ifndef TVK_GROWTH_NO_COUNT
extern "C" {
void* __libc_malloc(size_t) noexcept;
void* __libc_calloc(size_t, size_t) noexcept;
void* __libc_realloc(void*, size_t) noexcept;
void __libc_free(void*) noexcept;
void* __libc_memalign(size_t, size_t) noexcept;
void* __libc_valloc(size_t) noexcept;
void* __libc_pvalloc(size_t) noexcept;

void* malloc(size_t size) noexcept
{
    void* p = __libc_malloc(size);
    countTaken(p);
    return p;
}

void* calloc(size_t count, size_t size) noexcept
{
    void* p = __libc_calloc(count, size);
    countTaken(p);
    return p;
}

void* realloc(void* old, size_t size) noexcept
{
    if (old != nullptr && size == 0) {
        countGiven(old);
        return __libc_realloc(old, size);
    }
    const long long before = old != nullptr && g_counting
                                 ? static_cast<long long>(malloc_usable_size(old))
                                 : -1;
    void* p = __libc_realloc(old, size);
    if (p == nullptr)
        return p;
    if (before >= 0) {
        // the old block goes back, the new one is taken (it may be the same block, grown)
        g_inUse.fetch_sub(before, std::memory_order_relaxed);
    }
    countTaken(p);
    return p;
}

void free(void* p) noexcept
{
    countGiven(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    void* p = __libc_memalign(alignment, size);
    countTaken(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = memalign(alignment, size);
    if (p == nullptr && size != 0)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

void* valloc(size_t size) noexcept
{
    void* p = __libc_valloc(size);
    countTaken(p);
    return p;
}

void* pvalloc(size_t size) noexcept
{
    void* p = __libc_pvalloc(size);
    countTaken(p);
    return p;
}
} // extern "C"
#endif

namespace tvk::test::growth_detail {

bool countsAllocations()
{
#ifdef TVK_GROWTH_NO_COUNT
    return false;
#else
    return true;
#endif
}

void startCounting()
{
    g_counting = false;
    g_blocks.store(0);
    g_bytes.store(0);
    g_inUse.store(0);
    g_peakInUse.store(0);
    g_counting = true;
}

Allocations stopCounting()
{
    g_counting = false;
    Allocations a;
    a.blocks = g_blocks.load();
    a.bytes = g_bytes.load();
    a.peakBytes = g_peakInUse.load();
    a.keptBytes = g_inUse.load();
    return a;
}

} // namespace tvk::test::growth_detail
