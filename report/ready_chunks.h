// Memory made ready ahead for growing reports. Once started, a helper
// thread keeps a few of the arena's big chunks mapped and already faulted
// in, so that a report growing fast (a conversation of a million commands)
// takes its next chunk with its pages resident instead of having the kernel
// clear them page by page in the middle of its work. Without start() the
// arena maps every chunk itself.
//
// The helper starts working at the first chunk asked for and then keeps at
// most `keep` chunks ready: that much memory stays resident while no report
// grows.
#pragma once

#include <cstddef>

namespace vurna {

// size bytes (a multiple of 2 MiB) at a 2 MiB boundary, offered to the
// kernel for transparent huge pages. Throws std::bad_alloc.
char* map_huge_chunk(size_t size);

namespace ready_chunks {

// Starts the helper thread (once; later calls do nothing). Chunks are
// chunk_size bytes.
void start(size_t chunk_size, int keep);
// A ready chunk of exactly size bytes, or nullptr when none is ready (or
// the size is not the helper's). The caller owns it and unmaps it.
char* take(size_t size);

}  // namespace ready_chunks

}  // namespace vurna
