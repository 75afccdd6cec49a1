/*
 * Works out how much memory the process may still take. memory_available() is the smaller of two
 * figures: the system's available memory plus free swap, and what remains under RLIMIT_AS.
 * ServiceMemory::at_start fixes a ceiling and a reserve from those figures once. left applies them
 * to what is held now, and conversation_grant turns the result into a grant or a refusal.
 */
#include "report/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace vurna {

namespace {

// MemAvailable and SwapFree of /proc/meminfo in bytes; 0 when unknown.
unsigned long long system_available() {
  FILE* f = std::fopen("/proc/meminfo", "re");
  if (f == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0, available = 0, swap = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    // found is set only by the MemAvailable line. Without that line the function returns 0 even if
    // SwapFree was read, and the caller falls back to physical memory.
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) available = kib, found = true;
    else if (std::sscanf(line, "SwapFree: %llu kB", &kib) == 1) swap = kib;
  }
  std::fclose(f);
  return found ? (available + swap) * 1024ull : 0;
}

// What the address-space limit leaves; the largest number when unlimited.
unsigned long long address_space_left() {
  constexpr auto kUnlimited = std::numeric_limits<unsigned long long>::max();
  struct rlimit lim {};
  if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return kUnlimited;
  unsigned long long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "re")) {
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  // The first field of statm is the whole virtual size in pages. An unreadable file counts as 0
  // used.
  const unsigned long long used = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
  // A process already past its limit gets 0 here, not a wrapped-around huge value.
  return used < lim.rlim_cur ? lim.rlim_cur - used : 0;
}

}  // namespace

size_t machine_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page)
                               : std::numeric_limits<size_t>::max();
}

size_t memory_available() {
  unsigned long long avail = system_available();
  if (avail == 0) avail = machine_memory();
  const unsigned long long left = address_space_left();
  const unsigned long long least = avail < left ? avail : left;
  constexpr auto kMax = std::numeric_limits<size_t>::max();
  // Where size_t is narrower than unsigned long long, the value saturates instead of being
  // truncated.
  return least > kMax ? kMax : static_cast<size_t>(least);
}

ServiceMemory ServiceMemory::at_start() {
  constexpr size_t kLeastReserve = size_t{64} << 20, kMostReserve = size_t{512} << 20;
  ServiceMemory m;
  m.ceiling = machine_memory() / 2;
  // Example: 2 GiB available gives 256 MiB, within the clamp. 256 MiB available gives 32 MiB,
  // which is raised to 64 MiB.
  m.reserve = std::clamp(memory_available() / 8, kLeastReserve, kMostReserve);
  return m;
}

size_t ServiceMemory::left(size_t held, size_t available) const {
  const size_t under_ceiling = held < ceiling ? ceiling - held : 0;
  const size_t free_now = available > reserve ? available - reserve : 0;
  return std::min(under_ceiling, free_now);
}

size_t conversation_grant(size_t left) {
  // Example: with left at 100 MiB, the grant is max(68 MiB, 12.5 MiB) = 68 MiB. With left at 20
  // MiB it is max(0, 2.5 MiB) = 2.5 MiB, so the eighth still grants something below the room.
  const size_t grant = std::max(left > kSmallReportRoom ? left - kSmallReportRoom : 0, left / 8);
  return grant >= kLeastGrant ? grant : 0;
}

std::string size_in_words(unsigned long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  double v = static_cast<double>(bytes) / 1024.0;
  int u = 0;
  while (v >= 1024.0 && u < 4) {
    v /= 1024.0;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
  return buf;
}

}  // namespace vurna
