/*
 * Classifies one protocol line by its first word and builds the server's newline-ended answers.
 */
#include "app/wire_format.h"

#include "report/encoding.h"
#include "report/text.h"

namespace vurna::wire {

Message parse_message(std::string_view line) {
  if (line.empty()) return {MessageKind::Blank, {}};
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  // Without a blank the rest is empty, so "EXEC" alone gives an empty command; only the first
  // blank splits, so later blanks stay in the text.
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  if (word == "OPEN") return {MessageKind::Open, rest};
  if (word == "EXEC") return {MessageKind::Exec, rest};
  // CLOSE takes no argument: "CLOSE x" is Unknown.
  if (word == "CLOSE" && blank == std::string_view::npos) return {MessageKind::Close, {}};
  return {MessageKind::Unknown, {}};
}

std::string command_text(std::string_view exec_text) { return decode_line(exec_text); }

// The topic is compared through equals_upper against upper-case SYSTEM.
bool topic_served(std::string_view topic) { return equals_upper(topic, "SYSTEM"); }

std::string answer_ok() { return "OK\n"; }

std::string answer_ok_count(int64_t n) { return "OK " + std::to_string(n) + "\n"; }

std::string answer_refused(std::string_view reason) {
  return "REFUSED " + std::string(reason) + "\n";
}

std::string answer_error(std::string_view reason) {
  return "ERROR " + std::string(reason) + "\n";
}

}  // namespace vurna::wire
