// A list of small plain records kept in fixed blocks taken from an arena:
// growing never copies or moves the records already there, so views into
// them stay valid, and the memory comes back with the arena's clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "report/arena.h"

namespace vurna {

template <typename T, int BlockShift = 12>
class BlockList {
  static_assert(std::is_trivially_destructible_v<T>, "the arena never destroys records");
  static_assert(alignof(T) <= 16, "the arena aligns blocks to 16 bytes");

 public:
  static constexpr size_t kBlockRecords = size_t{1} << BlockShift;

  BlockList() = default;
  BlockList(BlockList&& other) noexcept
      : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)) {
    other.blocks_.clear();
  }
  BlockList& operator=(BlockList&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    other.blocks_.clear();
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  // 0 <= i < size()
  const T& operator[](size_t i) const { return blocks_[i >> BlockShift][i & (kBlockRecords - 1)]; }
  T& operator[](size_t i) { return blocks_[i >> BlockShift][i & (kBlockRecords - 1)]; }

  // A new record at the end, its memory taken from arena when a block is full.
  T& push_back(const T& record, Arena& arena) {
    if ((size_ >> BlockShift) >= blocks_.size())
      blocks_.push_back(static_cast<T*>(arena.allocate(kBlockRecords * sizeof(T))));
    T* slot = &blocks_[size_ >> BlockShift][size_ & (kBlockRecords - 1)];
    ++size_;
    return *new (slot) T(record);
  }

  // Forgets the records; their blocks go back with the arena's clear().
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

  size_t index_bytes() const { return blocks_.capacity() * sizeof(T*); }

 private:
  std::vector<T*> blocks_;
  size_t size_ = 0;
};

}  // namespace vurna
