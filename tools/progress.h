// A progress line on standard error for long jobs, shown only when standard
// error is a terminal, and only once a job has run for a moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vurna::render {

class ProgressLine {
 public:
  explicit ProgressLine(std::string what);
  ~ProgressLine();  // ends the line if one was shown
  void update(int64_t done, int64_t total);

 private:
  using Clock = std::chrono::steady_clock;
  std::string what_;
  bool terminal_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

}  // namespace vurna::render
