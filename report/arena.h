// Memory for a report's items and texts: pieces that never move, all given
// back at once by clear().
//
// A small report takes its memory a chunk of 256 KiB at a time, and only
// the pages it writes become resident. Once a report has grown past a few
// megabytes the arena takes chunks of several megabytes, aligned to 2 MiB
// and offered to the kernel for transparent huge pages, so that a report of
// a million items costs a few dozen page faults instead of fifteen thousand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace vurna {

// A size stored in 32 bits. Texts, lines and messages of 4 GiB cannot
// arrive (every source bounds its lines); were one to, it would count as
// the largest size rather than wrap.
inline uint32_t size32(size_t n) {
  return static_cast<uint32_t>(std::min<size_t>(n, std::numeric_limits<uint32_t>::max()));
}

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // The pieces stay where they are: views into them stay valid.
  Arena(Arena&& other) noexcept;
  Arena& operator=(Arena&& other) noexcept;

  // A copy of s that stays valid until clear().
  std::string_view store(std::string_view s);
  // size bytes, unaligned and not initialised, valid until clear(); a long
  // run gets a chunk of its own.
  char* bytes(size_t size);
  // size bytes, aligned for any object of at most 16-byte alignment, valid
  // until clear(). The bytes are not initialised.
  void* allocate(size_t size);
  // From now on a helper thread keeps up to `keep` big chunks faulted in
  // ahead of need, for every arena of the program (see ready_chunks.h).
  static void make_chunks_ready_ahead(int keep);
  // Gives every chunk back.
  void clear();
  // Bytes of every chunk taken, written or not.
  size_t bytes_reserved() const { return reserved_; }
  // The same for every arena of the program together: what all reports and
  // error lists hold.
  static size_t bytes_reserved_by_all();

 private:
  struct Chunk {
    char* base;
    size_t size;
    bool mapped;  // from mmap, else from malloc
  };
  char* take(size_t size, size_t align);
  void add_chunk(size_t at_least);
  static void release(const Chunk& c);
  void count(const Chunk& c);

  std::vector<Chunk> chunks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

}  // namespace vurna
