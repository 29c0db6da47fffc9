// A holder of one counted reference: AddRef on copy, Release in the destructor, so no failure path
// needs a hand-written release.
#pragma once

#include <utility>

namespace Fundal {

template <class T>
class TRefPtr {
public:
  TRefPtr() = default;
  // Takes a further reference to `object` (AddRef).
  explicit TRefPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  TRefPtr(const TRefPtr& other) : TRefPtr(other.object_) {}
  TRefPtr(TRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  TRefPtr& operator=(TRefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~TRefPtr() {
    if (object_ != nullptr) object_->Release();
  }

  // Takes over a reference the caller already holds (no AddRef).
  static TRefPtr Adopt(T* object) {
    TRefPtr p;
    p.object_ = object;
    return p;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  T* object_ = nullptr;
};

} // namespace Fundal
