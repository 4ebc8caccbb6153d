/*
 * The replaced forms of operator new and delete go through take and give, which move one
 * process-wide total by each block's usable size, while take also raises a shared peak. Building
 * an AllocMeter sets that peak back to the current level, so a second meter would disturb the
 * reading of one already running.
 */
#include "fuzz/alloc_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace mivrel::fuzz {
namespace {
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* take(size_t n) {
    // A request for zero bytes asks for one, because malloc(0) may return null and that would be
    // taken for a failure.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    size_t now = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this or another thread has stored a
    // value at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void give(void* p) {
    if (!p) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

size_t liveBytes() { return g_live.load(); }

AllocMeter::AllocMeter() : base_(g_live.load()) { g_peak.store(base_); }
AllocMeter::~AllocMeter() = default;
size_t AllocMeter::peakBytes() const {
    size_t peak = g_peak.load();
    return peak > base_ ? peak - base_ : 0;
}

}  // namespace mivrel::fuzz

void* operator new(size_t n) { return mivrel::fuzz::take(n); }
void* operator new[](size_t n) { return mivrel::fuzz::take(n); }
void operator delete(void* p) noexcept { mivrel::fuzz::give(p); }
void operator delete[](void* p) noexcept { mivrel::fuzz::give(p); }
void operator delete(void* p, size_t) noexcept { mivrel::fuzz::give(p); }
void operator delete[](void* p, size_t) noexcept { mivrel::fuzz::give(p); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return mivrel::fuzz::take(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return mivrel::fuzz::take(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { mivrel::fuzz::give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { mivrel::fuzz::give(p); }
