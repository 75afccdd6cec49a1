/*
 * ProgressLine rewrites one standard error line in place with a carriage return. The update method
 * throttles how often that line is redrawn, and the destructor ends the line with a newline so
 * that later output starts on a fresh line.
 */
#include "tools/progress.h"

#include <unistd.h>

#include <cstdio>

namespace vurna::render {

namespace {

constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr auto kEvery = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine(std::string what)
    : what_(std::move(what)), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
  if (shown_) std::fputs("\n", stderr);
}

void ProgressLine::update(int64_t done, int64_t total) {
  if (!terminal_ || total <= 0) return;
  const Clock::time_point now = Clock::now();
  // Nothing shows for the first half second; after that the line is redrawn at most every 100 ms,
  // except when done reaches total.
  if (now - start_ < kQuietFor || (shown_ && now - last_ < kEvery && done < total)) return;
  last_ = now;
  shown_ = true;
  std::fprintf(stderr, "\rvurna-render: %s %lld/%lld (%d%%)", what_.c_str(),
               static_cast<long long>(done), static_cast<long long>(total),
               static_cast<int>(done * 100 / total));
  std::fflush(stderr);
}

}  // namespace vurna::render
