// A 16-byte text handle for report items: texts of up to 15 bytes live in
// the handle itself, longer ones in the report's text arena.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vurna {

// Owns the bytes of long texts. Blocks never move, so views stay valid until
// clear().
class TextArena {
 public:
  std::string_view store(std::string_view s);
  void clear();
  size_t bytes_reserved() const { return reserved_; }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

class CompactText {
 public:
  static constexpr size_t kInlineMax = 15;

  CompactText() { std::memset(bytes_, 0, sizeof bytes_); }
  CompactText(std::string_view s, TextArena& arena);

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
