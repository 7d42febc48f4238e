// An owned heap array that knows its element count, for the transform
// tables and scratch buffers. Storage is cache-line aligned so that the
// passes' vector loads never straddle lines, and starts zeroed.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <typename T>
class FftArray {
  static_assert(std::is_trivial_v<T>, "FftArray holds plain numbers only");

 public:
  static constexpr std::size_t kAlignment = 64;

  // Throws std::bad_alloc if the storage cannot be obtained.
  explicit FftArray(std::size_t count)
      : data_(static_cast<T*>(::operator new[](count * sizeof(T), std::align_val_t{kAlignment}))),
        count_(count) {
    std::memset(data_.get(), 0, count * sizeof(T));
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return count_; }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }

 private:
  struct Release {
    void operator()(T* p) const { ::operator delete[](p, std::align_val_t{kAlignment}); }
  };
  std::unique_ptr<T, Release> data_;
  std::size_t count_;
};
