#include "report/compact_text.h"

#include <limits>

namespace vurna {

std::string_view TextArena::store(std::string_view s) {
  if (s.size() > kBlockSize / 4) {  // a big text gets a block of its own
    auto block = std::make_unique<char[]>(s.size());
    std::memcpy(block.get(), s.data(), s.size());
    const char* p = block.get();
    blocks_.push_back(std::move(block));
    reserved_ += s.size();
    return {p, s.size()};
  }
  if (s.size() > left_) {
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    reserved_ += kBlockSize;
    cursor_ = blocks_.back().get();
    left_ = kBlockSize;
  }
  char* dst = cursor_;
  std::memcpy(dst, s.data(), s.size());
  cursor_ += s.size();
  left_ -= s.size();
  return {dst, s.size()};
}

void TextArena::clear() {
  blocks_.clear();
  cursor_ = nullptr;
  left_ = 0;
  reserved_ = 0;
}

CompactText::CompactText(std::string_view s, TextArena& arena) {
  std::memset(bytes_, 0, sizeof bytes_);
  if (s.size() <= kInlineMax) {
    if (!s.empty()) std::memcpy(bytes_, s.data(), s.size());
    bytes_[15] = static_cast<char>(s.size());
    return;
  }
  // Texts longer than 4 GiB cannot reach here: a line or message that long
  // would not fit in memory twice.
  const std::string_view stored = arena.store(s);
  const char* p = stored.data();
  const uint32_t len = static_cast<uint32_t>(
      std::min<size_t>(stored.size(), std::numeric_limits<uint32_t>::max()));
  std::memcpy(bytes_, &p, sizeof p);
  std::memcpy(bytes_ + 8, &len, sizeof len);
  bytes_[15] = static_cast<char>(kLong);
}

}  // namespace vurna
