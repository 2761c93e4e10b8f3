#ifndef PLATFORM_WIN_COM_PTR_H_
#define PLATFORM_WIN_COM_PTR_H_

#include <utility>

#include "platform/win/windows_types.h"

namespace win {

// Holds one reference of a reference-counted platform object (anything
// with `AddRef` and `Release`).
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(T* object) : object_(object) {  // NOLINT: adopts a new reference.
    if (object_) {
      object_->AddRef();
    }
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, {})) {}
  ComPtr& operator=(ComPtr other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (T* object = std::exchange(object_, nullptr)) {
      object->Release();
    }
  }
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For out-parameters that hand over a reference: the old one is dropped.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &object_;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace win

#endif  // PLATFORM_WIN_COM_PTR_H_
