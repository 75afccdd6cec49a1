/*
 * Builds and reads the conversation's lines: each is a word, maybe followed by a blank and a text,
 * and the builders end each line with a LF. parse_message and parse_answer take a line already cut
 * from its line end. They return views into that line, so the line must outlive their results.
 * folder_problem and needs_folder decide whether a client must, and may, send FOLDER before an
 * EXEC.
 */
#include "wire/wire_format.h"

#include <charconv>

#include "report/encoding.h"
#include "report/text.h"

namespace vurna::wire {

Message parse_message(std::string_view line) {
  // The mark is dropped first, so a line holding only a byte-order mark still counts as Blank.
  if (line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  if (line.empty()) return {MessageKind::Blank, {}};
  // Only the first blank splits the line: "EXEC  a" gives the text " a", and "EXEC" alone gives an
  // empty text, because the whole line becomes the word.
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  if (word == kOpen) return {MessageKind::Open, rest};
  if (word == kExec) return {MessageKind::Exec, rest};
  if (word == kFolder) return {MessageKind::Folder, rest};
  // A trailing blank counts: "CLOSE " has an empty rest, but blank is found and rest is not
  // WINDOW, so the line is Unknown.
  if (word == kClose && (blank == std::string_view::npos || rest == kWindow))
    return {MessageKind::Close, rest};
  // SHOW takes nothing after it; even "SHOW " is Unknown.
  if (word == kShow && blank == std::string_view::npos) return {MessageKind::Show, {}};
  return {MessageKind::Unknown, {}};
}

std::string command_text(std::string_view exec_text) { return decode_line(exec_text); }

bool topic_served(std::string_view topic) { return equals_upper(topic, "SYSTEM"); }

std::string folder_problem(std::string_view folder) {
  // The length is checked first, so an overlong folder reports only its length, whatever else is
  // wrong with it.
  if (folder.size() > kMaxFolderBytes)
    return "a folder of " + std::to_string(folder.size()) + " bytes is longer than the " +
           std::to_string(kMaxFolderBytes) + " bytes that fit in one line";
  // An empty folder passes every check and yields "".
  if (!folder.empty() && !folder.starts_with('/'))
    return "the folder is no absolute path (it must start with '/')";
  if (folder.find('\0') != std::string_view::npos) return "the folder holds a NUL byte";
  if (folder.find_first_of("\r\n") != std::string_view::npos)
    return "the folder holds a line end (CR or LF)";
  return {};
}

bool needs_folder(std::string_view command) {
  const std::string_view t = trim_blanks(command);
  const size_t open = t.find('(');
  // For " picture(pic.png) ", trimming leaves "picture(pic.png)". The part before '(' matches
  // PICTURE, and "pic.png)" does not start with '/', so the result is true.
  if (open == std::string_view::npos || !equals_upper(t.substr(0, open), "PICTURE")) return false;
  return !t.substr(open + 1).starts_with('/');
}

namespace {

void append_line(std::string& out, std::string_view word, std::string_view text) {
  out.append(word).append(" ").append(text).append("\n");
}

std::string line(std::string_view word, std::string_view text) {
  std::string out;
  // The 2 extra bytes are the blank and the LF.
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

// A whole number of ASCII digits that fits in 64 bits.
bool number(std::string_view s, int64_t& n) {
  if (!all_digits(s)) return false;
  // all_digits already rules out signs and blanks, so from_chars fails only on overflow, as with
  // "9223372036854775808".
  const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

}  // namespace

void append_open(std::string& out, std::string_view topic) { append_line(out, kOpen, topic); }

void append_exec(std::string& out, std::string_view command) { append_line(out, kExec, command); }

void append_folder(std::string& out, std::string_view folder) { append_line(out, kFolder, folder); }

void append_close(std::string& out, bool ask_window) {
  out.append(kClose);
  if (ask_window) out.append(" ").append(kWindow);
  out.append("\n");
}

void append_show(std::string& out) { out.append(kShow).append("\n"); }

std::string answer_ok() { return std::string(kOk) + "\n"; }

std::string answer_ok_count(int64_t n) { return line(kOk, std::to_string(n)); }

std::string answer_ok_count_window(int64_t n, int64_t window) {
  return line(kOk, std::to_string(n) + " " + std::to_string(window));
}

std::string answer_refused(std::string_view reason) { return line(kRefused, reason); }

std::string answer_error(std::string_view reason) { return line(kError, reason); }

Answer parse_answer(std::string_view answer) {
  // A bare OK keeps count and window at -1.
  if (answer == kOk) return {AnswerKind::Ok, -1, -1, {}};
  const size_t blank = answer.find(' ');
  // A one-word line other than OK, such as "ERROR" alone, is Unknown.
  if (blank == std::string_view::npos) return {};
  const std::string_view word = answer.substr(0, blank);
  const std::string_view rest = answer.substr(blank + 1);
  if (word == kRefused) return {AnswerKind::Refused, -1, -1, rest};
  if (word == kError) return {AnswerKind::Error, -1, -1, rest};
  if (word != kOk) return {};
  const size_t second = rest.find(' ');
  const std::string_view count = rest.substr(0, second);
  int64_t n = -1, window = -1;
  if (!number(count, n)) return {};
  // "OK 3 " and "OK 3 1 2" are Unknown, because the text after the second blank must be digits
  // only.
  if (second != std::string_view::npos && !number(rest.substr(second + 1), window)) return {};
  return {AnswerKind::OkCount, n, window, {}};
}

}  // namespace vurna::wire
