/*
 * Holds one GObject reference taken over from the caller and drops it with g_object_unref on
 * reset, destruction or move-assignment; a moved-from pointer is left empty.
 */
#pragma once
// Owns one GObject reference; moves, never copies.

#include <glib-object.h>

#include <utility>

namespace morvane::platform::gtk {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* adopted) : ptr_(adopted) {}
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      // The held reference is released before the other's is taken, and the self check keeps a
      // self-move from dropping it.
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (ptr_) g_object_unref(std::exchange(ptr_, nullptr));
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace morvane::platform::gtk
