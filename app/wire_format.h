// The conversation wire format: UTF-8 text, one message per line ending in
// LF (a CR before the LF is dropped). A command text that is not valid
// UTF-8 is taken as Windows-1252, as report files are.
//
//   client: OPEN <topic>        server: OK, or REFUSED <reason> and the end
//   client: EXEC <command text> (no answer)
//   client: CLOSE               server: OK <n>, n the EXEC messages received
//
// A line longer than kMaxLineBytes, or any other message, is answered with
// ERROR <reason>; the conversation then closes as at CLOSE.
//
// Plain C++ so that the parser can be exercised without a window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vurna::wire {

inline constexpr std::string_view kServiceName = "VURNA";
inline constexpr std::string_view kTopic = "System";
// Longest line content accepted, without its CR LF or LF.
inline constexpr size_t kMaxLineBytes = 1024 * 1024;

// Reasons the server gives after REFUSED and ERROR.
inline constexpr std::string_view kRefusedBusy = "busy";
inline constexpr std::string_view kRefusedTopic = "unknown topic";
inline constexpr std::string_view kErrorTooLong = "line too long";
inline constexpr std::string_view kErrorUnknown = "unknown message";
inline constexpr std::string_view kErrorNotOpen = "no conversation open";
inline constexpr std::string_view kErrorAlreadyOpen = "conversation already open";
inline constexpr std::string_view kErrorIdle = "idle";

enum class MessageKind { Open, Exec, Close, Unknown };

struct Message {
  MessageKind kind = MessageKind::Unknown;
  // OPEN: the topic; EXEC: the command text exactly as sent.
  std::string_view text;
};

// Reads one line (without its line end). Keywords are upper case; the text
// of OPEN and EXEC is everything after the first blank. "EXEC" alone carries
// an empty command.
Message parse_message(std::string_view line);

// Whether the topic is served (compared without regard to case).
bool topic_served(std::string_view topic);

std::string answer_ok();
std::string answer_ok_count(int64_t n);
std::string answer_refused(std::string_view reason);
std::string answer_error(std::string_view reason);

// Cuts a byte stream into lines with a bound of its own. A line whose
// content exceeds the bound is reported as too long as soon as that is
// certain; it is never split into pieces, so nothing of its tail is ever
// taken for a message. After a too-long line the splitter stops.
class LineSplitter {
 public:
  explicit LineSplitter(size_t max_line = kMaxLineBytes) : max_line_(max_line) {}

  // Feeds bytes; calls on_line(std::string_view) for each complete line and
  // on_too_long() once for an over-long one. Either callback may return
  // false to stop: the rest of the data is dropped and the splitter stays
  // stopped. Returns false once stopped.
  template <typename OnLine, typename OnTooLong>
  bool feed(std::string_view data, OnLine&& on_line, OnTooLong&& on_too_long);

  // Delivers an unfinished last line (one without its LF), as at its end.
  template <typename OnLine, typename OnTooLong>
  bool finish(OnLine&& on_line, OnTooLong&& on_too_long);

  bool stopped() const { return stopped_; }
  // Bytes of an unfinished line held back.
  size_t pending() const { return partial_.size(); }

 private:
  // The CR before the LF is not part of the line.
  static std::string_view strip_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  template <typename OnLine, typename OnTooLong>
  bool deliver(std::string_view line, OnLine& on_line, OnTooLong& on_too_long) {
    line = strip_cr(line);
    if (line.size() > max_line_) {
      stopped_ = true;
      on_too_long();
      return false;
    }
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
  // A partial line may hold max_line_ + 1 bytes: the last may be a CR.
  bool partial_overflows(size_t n) const { return n > max_line_ + 1; }

  size_t max_line_;
  std::string partial_;
  bool stopped_ = false;
};

template <typename OnLine, typename OnTooLong>
bool LineSplitter::feed(std::string_view data, OnLine&& on_line, OnTooLong&& on_too_long) {
  while (!stopped_ && !data.empty()) {
    const size_t lf = data.find('\n');
    if (lf == std::string_view::npos) {
      if (partial_overflows(partial_.size() + data.size())) return overflow(on_too_long);
      partial_.append(data);
      return true;
    }
    if (partial_.empty()) {
      if (!deliver(data.substr(0, lf), on_line, on_too_long)) break;
    } else {
      if (partial_overflows(partial_.size() + lf)) return overflow(on_too_long);
      partial_.append(data.substr(0, lf));
      std::string line = std::move(partial_);
      partial_.clear();
      if (!deliver(line, on_line, on_too_long)) break;
    }
    data.remove_prefix(lf + 1);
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

}  // namespace vurna::wire
