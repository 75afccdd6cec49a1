// Memory made ready ahead for growing reports. Once started, a helper
// thread keeps a few of the arena's big chunks mapped and already faulted
// in, so that a report growing fast (a conversation of a million commands)
// takes its next chunk with its pages resident instead of having the kernel
// clear them page by page in the middle of its work. Without start() the
// arena maps every chunk itself.
//
// The helper starts working at the first chunk asked for and then keeps at
// most `keep` chunks ready: that much memory stays resident while no report
// grows, until give_back().
#pragma once

#include <cstddef>

namespace vurna {

// A huge page: big chunks are a whole number of them, at a boundary of one.
inline constexpr size_t kHugePage = 2 * 1024 * 1024;

// n rounded up to a multiple of to.
constexpr size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// size bytes (a multiple of kHugePage) at a kHugePage boundary, offered to
// the kernel for transparent huge pages. Throws std::bad_alloc.
char* map_huge_chunk(size_t size);

namespace ready_chunks {

// Starts the helper thread (once; later calls do nothing). Chunks are
// chunk_size bytes.
void start(size_t chunk_size, int keep);
// A ready chunk of exactly size bytes, or nullptr when none is ready (or
// the size is not the helper's). The caller owns it and unmaps it.
char* take(size_t size);
// Gives the ready chunks back to the system (the reports they were for
// are gone); the helper makes more at the next chunk asked for.
void give_back();

}  // namespace ready_chunks

}  // namespace vurna
