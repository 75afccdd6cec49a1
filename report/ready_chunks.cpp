#include "report/ready_chunks.h"

#include <sys/mman.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace vurna {

namespace {

constexpr size_t kSmallPage = 4096;

// The helper and the chunks it holds. It ends with the program: the
// destructor stops the thread and gives the chunks back.
class Helper {
 public:
  Helper(size_t chunk_size, int keep)
      : chunk_size_(chunk_size), keep_(static_cast<size_t>(keep)), thread_([this] { run(); }) {}
  ~Helper() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    for (char* c : ready_) ::munmap(c, chunk_size_);
  }

  void give_back() {
    std::vector<char*> chunks;
    {
      std::lock_guard lock(mutex_);
      wanted_ = false;
      chunks.swap(ready_);
    }
    for (char* c : chunks) ::munmap(c, chunk_size_);
  }

  char* take(size_t size) {
    if (size != chunk_size_) return nullptr;
    char* chunk = nullptr;
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
      if (!ready_.empty()) {
        chunk = ready_.back();
        ready_.pop_back();
      }
    }
    wake_.notify_one();
    return chunk;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || (wanted_ && ready_.size() < keep_); });
      if (stop_) return;
      lock.unlock();
      char* chunk = nullptr;
      try {
        chunk = map_huge_chunk(chunk_size_);
        // Writing one byte of every page makes the kernel supply and clear
        // it now, here.
        for (size_t at = 0; at < chunk_size_; at += kSmallPage)
          *reinterpret_cast<volatile char*>(chunk + at) = 0;
      } catch (const std::bad_alloc&) {
        chunk = nullptr;  // short of memory: the arena maps for itself
      }
      lock.lock();
      if (chunk == nullptr) {
        wanted_ = false;  // tried again at the next chunk asked for
        continue;
      }
      ready_.push_back(chunk);
    }
  }

  const size_t chunk_size_;
  const size_t keep_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<char*> ready_;
  bool wanted_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts when everything above is ready
};

std::mutex g_start_mutex;
Helper* g_helper = nullptr;  // set once, never reset while the program runs

}  // namespace

char* map_huge_chunk(size_t size) {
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
  return base;
}

namespace ready_chunks {

void start(size_t chunk_size, int keep) {
  std::lock_guard lock(g_start_mutex);
  if (g_helper != nullptr || keep <= 0 || chunk_size % kHugePage != 0) return;
  static Helper helper(chunk_size, keep);
  g_helper = &helper;
}

char* take(size_t size) {
  Helper* h;
  {
    std::lock_guard lock(g_start_mutex);
    h = g_helper;
  }
  return h != nullptr ? h->take(size) : nullptr;
}

void give_back() {
  Helper* h;
  {
    std::lock_guard lock(g_start_mutex);
    h = g_helper;
  }
  if (h != nullptr) h->give_back();
}

}  // namespace ready_chunks

}  // namespace vurna
