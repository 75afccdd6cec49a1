// A 16-byte text handle for report items: texts of up to 15 bytes live in
// the handle itself, longer ones in the report's arena.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "report/arena.h"

namespace vurna {

class CompactText {
 public:
  static constexpr size_t kInlineMax = 15;

  CompactText() { std::memset(bytes_, 0, sizeof bytes_); }
  CompactText(std::string_view s, Arena& arena);

  std::string_view view() const {
    const uint8_t tag = static_cast<uint8_t>(bytes_[15]);
    if (tag != kLong) return {bytes_, tag};
    const char* p;
    uint32_t len;
    std::memcpy(&p, bytes_, sizeof p);
    std::memcpy(&len, bytes_ + 8, sizeof len);
    return {p, len};
  }

 private:
  static constexpr uint8_t kLong = 0xFF;
  char bytes_[16];
};

static_assert(sizeof(CompactText) == 16);

}  // namespace vurna
