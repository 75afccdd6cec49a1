// How much memory this process may still take, for budgets that must hold
// on any machine: a file read whole, the service's conversations.
#pragma once

#include <cstddef>
#include <string>

namespace vurna {

// The smaller of the memory the system has available now (MemAvailable
// and free swap)
// and what is left under the process's address-space limit (RLIMIT_AS),
// in bytes. Where neither can be read, the physical memory.
size_t memory_available();

// The one memory budget of the conversation service. What every open
// window and the conversation hold is counted together (held); a reserve
// is kept back for drawing, printing and the window system; a new
// conversation may take what is left, less a room kept for the small
// reports that come after it (within that room, an eighth of what is
// left), and is refused when that is less than kLeastGrant.
struct ServiceMemory {
  // Never more than this in reports: half of the machine's memory.
  size_t ceiling = 0;
  // Kept back for everything else: an eighth of what was available when
  // the service started, at least 64 MiB and at most 512 MiB.
  size_t reserve = 0;

  // The budget for a service starting now.
  static ServiceMemory at_start();
  // What the reports may still take: under the ceiling with held counted,
  // and within what is available now less the reserve.
  size_t left(size_t held, size_t available) const;
};

// The room kept for small reports after a large one, and the least grant
// a conversation is opened with.
inline constexpr size_t kSmallReportRoom = size_t{32} << 20;
inline constexpr size_t kLeastGrant = size_t{64} << 10;

// What a conversation opened now may take of left (see ServiceMemory); 0
// when it is too little and the conversation is refused.
size_t conversation_grant(size_t left);

// The machine's physical memory in bytes (the largest size when unknown).
size_t machine_memory();

// A size in words for messages: "512 bytes", "3.2 MiB", "1.5 GiB".
std::string size_in_words(unsigned long long bytes);

}  // namespace vurna
