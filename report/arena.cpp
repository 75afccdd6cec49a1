#include "report/arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vurna {

namespace {

constexpr size_t kSmallChunk = 256 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
// Past this much, chunks are huge-page chunks of kBigChunk bytes.
constexpr size_t kSmallLimit = 4 * 1024 * 1024;
constexpr size_t kBigChunk = 4 * kHugePage;
// A text this long gets a chunk of its own rather than wasting the rest of
// the current one.
constexpr size_t kOwnChunkText = 16 * 1024;

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

Arena::~Arena() { clear(); }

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

// size bytes (a multiple of 2 MiB) at a 2 MiB boundary: more is mapped
// than needed and the ends are cut off.
Arena::Chunk Arena::map_huge(size_t size) {
  const size_t span = size + kHugePage;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = round_up(start, kHugePage);
  if (aligned > start) ::munmap(p, aligned - start);
  const size_t tail = start + span - (aligned + size);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  auto* base = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(base, size, MADV_HUGEPAGE);  // only advice: 4 KiB pages serve too
#endif
  return Chunk{base, size, true};
}

void Arena::add_chunk(size_t at_least) {
  Chunk c{};
  if (reserved_ < kSmallLimit) {
    const size_t size = at_least > kSmallChunk ? at_least : kSmallChunk;
    c = Chunk{static_cast<char*>(std::malloc(size)), size, false};
    if (c.base == nullptr) throw std::bad_alloc();
  } else {
    c = map_huge(round_up(at_least > kBigChunk ? at_least : kBigChunk, kHugePage));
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

std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  if (s.size() >= kOwnChunkText) {
    char* own = static_cast<char*>(std::malloc(s.size()));
    if (own == nullptr) throw std::bad_alloc();
    chunks_.push_back(Chunk{own, s.size(), false});
    reserved_ += s.size();
    std::memcpy(own, s.data(), s.size());
    return {own, s.size()};
  }
  char* p = take(s.size(), 1);
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

}  // namespace vurna
