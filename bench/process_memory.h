// The benchmark process's resident memory, as the kernel reports it.
#pragma once

#include <fstream>
#include <string>

namespace vurna::bench {

inline long current_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace vurna::bench
