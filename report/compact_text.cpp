#include "report/compact_text.h"

#include <limits>

namespace vurna {

namespace {

// Copies n <= 15 bytes with fixed-size moves: two overlapping ones cover
// every length from 4 to 16 without touching a byte past the source's end.
void copy_short(char* dst, const char* src, size_t n) {
  if (n >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

}  // namespace

CompactText::CompactText(std::string_view s, Arena& arena) {
  if (s.size() <= kInlineMax) {
    std::memset(bytes_, 0, sizeof bytes_);
    copy_short(bytes_, s.data(), s.size());
    bytes_[15] = static_cast<char>(s.size());
    return;
  }
  std::memset(bytes_, 0, sizeof bytes_);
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
