// Reading the big-endian numbers of font tables and image headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vurna::pdf {

// The 16-bit big-endian number at `at`; 0 when it lies past the end.
inline uint16_t be16(std::string_view s, size_t at) {
  if (at > s.size() || s.size() - at < 2) return 0;
  return static_cast<uint16_t>((uint8_t(s[at]) << 8) | uint8_t(s[at + 1]));
}

}  // namespace vurna::pdf
