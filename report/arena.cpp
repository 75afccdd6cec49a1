/*
 * Bump allocation over a list of chunks: take serves bytes from the current chunk and, when a
 * request does not fit, calls add_chunk, leaving the rest of the old chunk unused. count notes
 * each chunk and adds its size to this arena's and the program-wide totals; clear gives every
 * chunk back and subtracts them again.
 */
#include "report/arena.h"

#include "report/ready_chunks.h"

#include <sys/mman.h>

#include <atomic>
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

// Only a statistic, so relaxed order is enough.
std::atomic<size_t> g_reserved_by_all{0};

}  // namespace

size_t Arena::bytes_reserved_by_all() { return g_reserved_by_all.load(std::memory_order_relaxed); }

Arena::~Arena() { clear(); }

void Arena::make_chunks_ready_ahead(int keep) { ready_chunks::start(kBigChunk, keep); }

Arena::Arena(Arena&& other) noexcept { *this = std::move(other); }

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this == &other) return *this;
  // This arena's own chunks go first; other's vector is cleared so its destructor gives nothing
  // back, and the global total stays as it is because reserved_ moves with the chunks.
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
  g_reserved_by_all.fetch_sub(reserved_, std::memory_order_relaxed);
  chunks_.clear();
  cursor_ = nullptr;
  left_ = 0;
  reserved_ = 0;
}

void Arena::add_chunk(size_t at_least) {
  Chunk c{};
  // Small chunks while under 4 MiB is reserved; a larger request gets a chunk of exactly its size,
  // for example 300 KiB.
  if (reserved_ < kSmallLimit) {
    const size_t size = at_least > kSmallChunk ? at_least : kSmallChunk;
    c = Chunk{static_cast<char*>(std::malloc(size)), size, false};
    if (c.base == nullptr) throw std::bad_alloc();
  } else {
    const size_t size = round_up(at_least > kBigChunk ? at_least : kBigChunk, kHugePage);
    char* ready = ready_chunks::take(size);
    // A prepared chunk when the helper hands one of this size, else a newly mapped one.
    c = Chunk{ready != nullptr ? ready : map_huge_chunk(size), size, true};
  }
  count(c);
  cursor_ = c.base;
  left_ = c.size;
}

// A chunk that push_back cannot note is given back at once.
void Arena::count(const Chunk& c) {
  try {
    chunks_.push_back(c);
  } catch (...) {
    release(c);
    throw;
  }
  // Counted only once noted, so clear subtracts exactly what was added.
  reserved_ += c.size;
  g_reserved_by_all.fetch_add(c.size, std::memory_order_relaxed);
}

char* Arena::take(size_t size, size_t align) {
  // Bytes needed to lift cursor_ to the next multiple of align; 0 when it is already there.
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
  // A long text gets its own malloc'd chunk without moving cursor_, so the current chunk keeps
  // serving later requests; it still counts toward reserved_, and so toward the switch to big
  // chunks.
  if (size < kOwnChunkText) return take(size, 1);
  char* own = static_cast<char*>(std::malloc(size));
  if (own == nullptr) throw std::bad_alloc();
  count(Chunk{own, size, false});
  return own;
}

std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  char* p = bytes(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

}  // namespace vurna
