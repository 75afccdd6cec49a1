#include "wire/wire_format.h"

#include <charconv>

#include "report/encoding.h"
#include "report/text.h"

namespace vurna::wire {

Message parse_message(std::string_view line) {
  if (line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  if (line.empty()) return {MessageKind::Blank, {}};
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  if (word == kOpen) return {MessageKind::Open, rest};
  if (word == kExec) return {MessageKind::Exec, rest};
  if (word == kClose && blank == std::string_view::npos) return {MessageKind::Close, {}};
  if (word == kShow && blank == std::string_view::npos) return {MessageKind::Show, {}};
  return {MessageKind::Unknown, {}};
}

std::string command_text(std::string_view exec_text) { return decode_line(exec_text); }

bool topic_served(std::string_view topic) { return equals_upper(topic, "SYSTEM"); }

namespace {

void append_line(std::string& out, std::string_view word, std::string_view text) {
  out.append(word).append(" ").append(text).append("\n");
}

std::string line(std::string_view word, std::string_view text) {
  std::string out;
  out.reserve(word.size() + text.size() + 2);
  append_line(out, word, text);
  return out;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void append_open(std::string& out, std::string_view topic) { append_line(out, kOpen, topic); }

void append_exec(std::string& out, std::string_view command) { append_line(out, kExec, command); }

void append_close(std::string& out) { out.append(kClose).append("\n"); }

void append_show(std::string& out) { out.append(kShow).append("\n"); }

std::string answer_ok() { return std::string(kOk) + "\n"; }

std::string answer_ok_count(int64_t n) { return line(kOk, std::to_string(n)); }

std::string answer_refused(std::string_view reason) { return line(kRefused, reason); }

std::string answer_error(std::string_view reason) { return line(kError, reason); }

Answer parse_answer(std::string_view answer) {
  if (answer == kOk) return {AnswerKind::Ok, -1, {}};
  const size_t blank = answer.find(' ');
  if (blank == std::string_view::npos) return {};
  const std::string_view word = answer.substr(0, blank);
  const std::string_view rest = answer.substr(blank + 1);
  if (word == kRefused) return {AnswerKind::Refused, -1, rest};
  if (word == kError) return {AnswerKind::Error, -1, rest};
  if (word != kOk || !all_digits(rest)) return {};
  int64_t n = -1;
  const auto res = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (res.ec != std::errc()) return {};
  return {AnswerKind::OkCount, n, {}};
}

}  // namespace vurna::wire
