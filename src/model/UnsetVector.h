// Vectors whose new elements are left unset: for memory about to be written over whole
// (a screen-sized bitmap, a sort's scratch for a million rows), which is then first touched
// where it is written, not zeroed once more before.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tap {

// Leaves new elements of a trivial type unset, where std::allocator zeroes them.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <typename T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

}  // namespace tap
