/*
 * Wraps std::array, and an array of arrays, so that every indexed access first passes Valid.
 * CheckedArray::at returns a pointer or nullptr, value_or returns a copy or the fallback, and set
 * returns whether it wrote. CheckedGrid resolves the row through the outer array's at and then the
 * column through the row's at, so an out-of-range index on either axis gives the same empty
 * result.
 */
#pragma once
// Fixed-size arrays whose element access is checked: an index out of range yields no element
// (nullptr, the fallback value or false) and is never used to index memory.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rm {

template <typename T, size_t N>
class CheckedArray {
 public:
  static constexpr size_t kSize = N;
  // Negative indices are rejected before the cast to size_t, which would otherwise turn -1 into a
  // huge index.
  static constexpr bool Valid(int i) { return i >= 0 && static_cast<size_t>(i) < N; }

  T* at(int i) { return Valid(i) ? &items_[static_cast<size_t>(i)] : nullptr; }
  const T* at(int i) const { return Valid(i) ? &items_[static_cast<size_t>(i)] : nullptr; }
  T value_or(int i, const T& fallback) const { return Valid(i) ? items_[static_cast<size_t>(i)] : fallback; }
  bool set(int i, const T& v) {
    if (!Valid(i)) return false;
    items_[static_cast<size_t>(i)] = v;
    return true;
  }
  void fill(const T& v) { items_.fill(v); }
  static constexpr size_t size() { return N; }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Defaulted equality compares the arrays element by element.
  bool operator==(const CheckedArray&) const = default;

 private:
  // Elements are value-initialised, so arithmetic ones start at zero.
  std::array<T, N> items_{};
};

// Rows by columns, both checked.
template <typename T, size_t Rows, size_t Cols>
class CheckedGrid {
 public:
  T* at(int r, int c) {
    auto* row = rows_.at(r);
    return row ? row->at(c) : nullptr;
  }
  const T* at(int r, int c) const {
    const auto* row = rows_.at(r);
    return row ? row->at(c) : nullptr;
  }
  T value_or(int r, int c, const T& fallback) const {
    const T* v = at(r, c);
    return v ? *v : fallback;
  }
  bool set(int r, int c, const T& v) {
    T* slot = at(r, c);
    if (!slot) return false;
    *slot = v;
    return true;
  }
  CheckedArray<T, Cols>* row(int r) { return rows_.at(r); }
  const CheckedArray<T, Cols>* row(int r) const { return rows_.at(r); }
  void fill(const T& v) {
    for (auto& row : rows_) row.fill(v);
  }
  static constexpr size_t rows() { return Rows; }
  static constexpr size_t cols() { return Cols; }

  bool operator==(const CheckedGrid&) const = default;

 private:
  CheckedArray<CheckedArray<T, Cols>, Rows> rows_{};
};

}  // namespace rm
