#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime defines operator new itself: there, nothing is counted.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAP_NO_ALLOCATION_COUNTER
#endif
#endif

namespace {

std::atomic<size_t> g_held{0}, g_peak{0}, g_base{0};
#ifndef TAP_NO_ALLOCATION_COUNTER
// Each block carries its size in front, so that every form of delete can count it.
constexpr size_t kFront = alignof(std::max_align_t);

void* Allocate(size_t size) {
  void* block = std::malloc(size + kFront);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  const size_t held = g_held += size;
  for (size_t peak = g_peak; held > peak && !g_peak.compare_exchange_weak(peak, held);) {
  }
  return static_cast<char*>(block) + kFront;
}

void Free(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - kFront;
  g_held -= *static_cast<size_t*>(block);
  std::free(block);
}
#endif

}  // namespace

#ifndef TAP_NO_ALLOCATION_COUNTER
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
// The forms that return null instead of throwing (std::stable_sort's buffer, for one) must
// come from the same heap, or the deletes above would read a size that is not there.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
#endif

namespace tap::test {

void ResetAllocationPeak() {
  g_base = g_held.load();
  g_peak = g_held.load();
}

size_t AllocationPeakSinceReset() { return g_peak - g_base; }

bool AllocationsCounted() {
#ifdef TAP_NO_ALLOCATION_COUNTER
  return false;
#else
  return true;
#endif
}

}  // namespace tap::test
