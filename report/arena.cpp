#include "report/arena.h"

#include "report/ready_chunks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vurna {

namespace {

constexpr size_t kSmallChunk = 256 * 1024;
// Past this much, chunks are huge-page chunks of kBigChunk bytes.
constexpr size_t kSmallLimit = 4 * 1024 * 1024;
constexpr size_t kBigChunk = 4 * kHugePage;
// A text this long gets a chunk of its own rather than wasting the rest of
// the current one.
constexpr size_t kOwnChunkText = 16 * 1024;

}  // namespace

Arena::~Arena() { clear(); }

void Arena::make_chunks_ready_ahead(int keep) { ready_chunks::start(kBigChunk, keep); }

Arena::Arena(Arena&& other) noexcept { *this = std::move(other); }

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this == &other) return *this;
  clear();
  chunks_ = std::move(other.chunks_);
  cursor_ = std::exchange(other.cursor_, nullptr);
  left_ = std::exchange(other.left_, 0);
  reserved_ = std::exchange(other.reserved_, 0);
  other.chunks_.clear();
  return *this;
}

void Arena::release(const Chunk& c) {
  if (c.mapped) ::munmap(c.base, c.size);
  else std::free(c.base);
}

void Arena::clear() {
  for (const Chunk& c : chunks_) release(c);
  chunks_.clear();
  cursor_ = nullptr;
  left_ = 0;
  reserved_ = 0;
}

void Arena::add_chunk(size_t at_least) {
  Chunk c{};
  if (reserved_ < kSmallLimit) {
    const size_t size = at_least > kSmallChunk ? at_least : kSmallChunk;
    c = Chunk{static_cast<char*>(std::malloc(size)), size, false};
    if (c.base == nullptr) throw std::bad_alloc();
  } else {
    const size_t size = round_up(at_least > kBigChunk ? at_least : kBigChunk, kHugePage);
    char* ready = ready_chunks::take(size);
    c = Chunk{ready != nullptr ? ready : map_huge_chunk(size), size, true};
  }
  chunks_.push_back(c);
  reserved_ += c.size;
  cursor_ = c.base;
  left_ = c.size;
}

char* Arena::take(size_t size, size_t align) {
  size_t pad = (align - reinterpret_cast<uintptr_t>(cursor_) % align) % align;
  if (cursor_ == nullptr || pad + size > left_) {
    add_chunk(size);
    pad = 0;  // chunks start aligned
  }
  char* p = cursor_ + pad;
  cursor_ = p + size;
  left_ -= pad + size;
  return p;
}

void* Arena::allocate(size_t size) { return take(size, 16); }

char* Arena::bytes(size_t size) {
  if (size < kOwnChunkText) return take(size, 1);
  char* own = static_cast<char*>(std::malloc(size));
  if (own == nullptr) throw std::bad_alloc();
  chunks_.push_back(Chunk{own, size, false});
  reserved_ += size;
  return own;
}

std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  char* p = bytes(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

}  // namespace vurna
