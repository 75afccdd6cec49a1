#include "report/compact_text.h"

#include <limits>

namespace vurna {

CompactText::CompactText(std::string_view s, Arena& arena) {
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
