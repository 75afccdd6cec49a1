// How much memory this process may still take, for budgets that must hold
// on any machine: a file read whole, a conversation's commands.
#pragma once

#include <cstddef>
#include <string>

namespace vurna {

// The smaller of the memory the system has available now (MemAvailable
// and free swap)
// and what is left under the process's address-space limit (RLIMIT_AS),
// in bytes. Where neither can be read, the physical memory.
size_t memory_available();

// A size in words for messages: "512 bytes", "3.2 MiB", "1.5 GiB".
std::string size_in_words(unsigned long long bytes);

}  // namespace vurna
