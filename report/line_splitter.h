// Cuts a byte stream into lines by the line-end rule of report/encoding.h
// (CR LF, LF or CR alone), with a bound on a line's length. Used for
// report files read piece by piece and for the conversation wire.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vurna {

// The longest line VURNA takes, on the conversation wire and in a report
// file: its bytes without the line end. The one definition of the bound.
inline constexpr size_t kMaxLineBytes = 1024 * 1024;

// Index of the first CR or LF in s, or npos.
size_t find_line_end(std::string_view s);

// A line whose content exceeds the bound is reported as too long as soon as
// that is certain; it is never split into pieces, so nothing of its tail is
// ever taken for a line. After a too-long line the splitter stops.
class LineSplitter {
 public:
  explicit LineSplitter(size_t max_line = kMaxLineBytes) : max_line_(max_line) {}

  // Feeds bytes; calls on_line(std::string_view) for each complete line and
  // on_too_long() once for an over-long one. Either callback may return
  // false to stop: the rest of the data is dropped and the splitter stays
  // stopped. Returns false once stopped.
  template <typename OnLine, typename OnTooLong>
  bool feed(std::string_view data, OnLine&& on_line, OnTooLong&& on_too_long);

  // Delivers an unfinished last line (one without its line end), as at its
  // end.
  template <typename OnLine, typename OnTooLong>
  bool finish(OnLine&& on_line, OnTooLong&& on_too_long);

  bool stopped() const { return stopped_; }
  // Bytes of an unfinished line held back.
  size_t pending() const { return partial_.size(); }

 private:
  template <typename OnLine, typename OnTooLong>
  bool deliver(std::string_view line, OnLine& on_line, OnTooLong& on_too_long) {
    if (line.size() > max_line_) return overflow(on_too_long);
    if (!on_line(line)) stopped_ = true;
    return !stopped_;
  }
  template <typename OnTooLong>
  bool overflow(OnTooLong& on_too_long) {
    stopped_ = true;
    partial_.clear();
    on_too_long();
    return false;
  }

  size_t max_line_;
  std::string partial_;
  bool stopped_ = false;
  // The last line ended in a CR at the end of the data: an LF that comes
  // first in the next data belongs to that line end.
  bool lf_may_follow_ = false;
};

template <typename OnLine, typename OnTooLong>
bool LineSplitter::feed(std::string_view data, OnLine&& on_line, OnTooLong&& on_too_long) {
  if (lf_may_follow_ && !data.empty()) {
    lf_may_follow_ = false;
    if (data.front() == '\n') data.remove_prefix(1);
  }
  while (!stopped_ && !data.empty()) {
    const size_t end = find_line_end(data);
    if (end == std::string_view::npos) {
      if (partial_.size() + data.size() > max_line_) return overflow(on_too_long);
      partial_.append(data);
      return true;
    }
    size_t next = end + 1;
    if (data[end] == '\r') {
      if (next < data.size()) {
        if (data[next] == '\n') ++next;
      } else {
        lf_may_follow_ = true;
      }
    }
    if (partial_.empty()) {
      if (!deliver(data.substr(0, end), on_line, on_too_long)) break;
    } else {
      if (partial_.size() + end > max_line_) return overflow(on_too_long);
      partial_.append(data.substr(0, end));
      std::string line = std::move(partial_);
      partial_.clear();
      if (!deliver(line, on_line, on_too_long)) break;
    }
    data.remove_prefix(next);
  }
  if (stopped_) partial_.clear();
  return !stopped_;
}

template <typename OnLine, typename OnTooLong>
bool LineSplitter::finish(OnLine&& on_line, OnTooLong&& on_too_long) {
  if (stopped_ || partial_.empty()) return !stopped_;
  std::string line = std::move(partial_);
  partial_.clear();
  return deliver(line, on_line, on_too_long);
}

}  // namespace vurna
