/*
 * Reads every source into a CommandList before anything is sent. read_sources takes the working
 * folder once and walks the sources in order; read_source notes each source's folder, then takes a
 * -c command whole or hands a file or standard input to a SourceReader. The SourceReader reads 64
 * KiB blocks, switches to whole-file UTF-16 decoding when the first block opens with a UTF-16
 * byte-order mark, and otherwise lets a LineSplitter cut lines. Every line goes through take,
 * which checks both limits before adding it. The first failure is kept in result_ and returned
 * upward unchanged.
 */
#include "tools/send_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "wire/wire_format.h"
#include "tools/picture_path.h"
#include "report/encoding.h"
#include "tools/send_status.h"

namespace vurna::send {

void CommandList::add(std::string_view command) {
  constexpr size_t kChunkBytes = size_t{1} << 20;
  // A new chunk starts whenever the command and its LF would pass the last chunk's capacity, so a
  // chunk never reallocates. A command over 1 MiB gets a chunk of its own size.
  if (chunks_.empty() || chunks_.back().size() + command.size() + 1 > chunks_.back().capacity()) {
    chunks_.emplace_back();
    chunks_.back().reserve(std::max(kChunkBytes, command.size() + 1));
  }
  chunks_.back().append(command).push_back('\n');
  ++count_;
  // A line of only blanks still counts in count_ but not in filled_.
  if (command.find_first_not_of(" \t\r\f\v") != std::string_view::npos) ++filled_;
  // The LF counts too, matching the bound that take checks against max_bytes.
  bytes_ += command.size() + 1;
}

namespace {

// Gives "" when getcwd fails, for instance when the path does not fit in 4096 bytes.
std::string working_folder() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// Whole MiB read better: 268435456 gives "256 MiB", 1000 gives "1000 bytes".
std::string size_text(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

InputResult stop(int status, bool send_what_was_read, std::string message) {
  return {status, send_what_was_read, std::move(message)};
}

// Takes the lines of one source into the list.
class SourceReader {
 public:
  SourceReader(CommandList& out, size_t max_bytes, std::string label)
      : out_(out), max_bytes_(max_bytes), label_(std::move(label)) {}

  // One command; false once the input has to stop (result() says why).
  bool take(std::string_view bytes);
  bool take_bytes(std::string_view data, vurna::wire::LineSplitter& lines);
  InputResult read_file(std::FILE* f);
  InputResult read_utf16(std::string_view start, std::FILE* f);
  const InputResult& result() const { return result_; }

 private:
  // Numbers the refused line as line_no_ + 1, since line_no_ counts only accepted lines. This is
  // the one stop that keeps the lines before it for sending.
  bool too_long() {
    result_ = stop(kDataErr, true,
                   label_ + ":" + std::to_string(line_no_ + 1) +
                       ": line longer than the " + std::to_string(vurna::wire::kMaxCommandBytes) +
                       " bytes a command may hold; only the lines before it are sent");
    return false;
  }

  CommandList& out_;
  size_t max_bytes_;
  std::string label_;
  long long line_no_ = 0;
  InputResult result_;
};

// Lines that are not plain UTF-8 are decoded first, so both limits apply to the decoded text. With
// max_bytes 100 and 95 bytes held, a 4-byte line fits (95 + 4 + 1 = 100) and a 5-byte line stops
// everything.
bool SourceReader::take(std::string_view bytes) {
  std::string decoded;
  std::string_view text = bytes;
  if (!vurna::line_is_plain_utf8(bytes)) text = decoded = vurna::decode_line(bytes);
  if (text.size() > vurna::wire::kMaxCommandBytes) return too_long();
  if (out_.bytes() + text.size() + 1 > max_bytes_) {
    result_ = stop(kDataErr, false,
                   label_ + ":" + std::to_string(line_no_ + 1) + ": the input holds more than " +
                       size_text(max_bytes_) + " of commands; nothing was sent");
    return false;
  }
  ++line_no_;
  out_.add(text);
  return true;
}

bool SourceReader::take_bytes(std::string_view data, vurna::wire::LineSplitter& lines) {
  auto on_line = [&](std::string_view line) { return take(line); };
  auto on_too_long = [&] { too_long(); };
  // Both callbacks go through take or too_long, which set result_, so a false from feed leaves the
  // reason in result_.
  return lines.feed(data, on_line, on_too_long);
}

// substr clamps, so an s shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

InputResult SourceReader::read_file(std::FILE* f) {
  // One splitter serves every block, so its state carries from block to block.
  vurna::wire::LineSplitter lines;
  std::vector<char> buf(size_t{1} << 16);
  bool first = true;
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    const std::string_view data(buf.data(), n);
    // Only the first block is checked for a mark, and it is passed on so that its bytes are not
    // lost.
    if (first && (starts_with(data, "\xFF\xFE") || starts_with(data, "\xFE\xFF")))
      return read_utf16(data, f);
    first = false;
    if (!take_bytes(data, lines)) return result_;
  }
  // The loop ends both at end of file and on an error, so ferror tells the two apart.
  if (std::ferror(f) != 0)
    return stop(kNoInput, false, "cannot read " + label_ + ": " + std::strerror(errno));
  auto on_line = [&](std::string_view line) { return take(line); };
  auto on_too_long = [&] { too_long(); };
  // finish hands over whatever is left after the last line end.
  if (!lines.finish(on_line, on_too_long)) return result_;
  return {};
}

// A UTF-16 source is read whole (within the bound), turned into UTF-8 and
// then cut into lines.
InputResult SourceReader::read_utf16(std::string_view start, std::FILE* f) {
  std::string bytes(start);
  std::vector<char> buf(size_t{1} << 16);
  size_t n = 0;
  // Reading stops once the raw UTF-16 bytes pass max_bytes, so at most one extra block is held
  // beyond the bound.
  while (bytes.size() <= max_bytes_ && (n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
    bytes.append(buf.data(), n);
  if (std::ferror(f) != 0)
    return stop(kNoInput, false, "cannot read " + label_ + ": " + std::strerror(errno));
  if (bytes.size() > max_bytes_)
    return stop(kDataErr, false,
                label_ + ": the input holds more than " + size_text(max_bytes_) +
                    " of commands; nothing was sent");
  const std::string text = vurna::decode_report_text(bytes);
  bool ok = true;
  // for_each_line stops at the first false from take, and ok records that.
  vurna::for_each_line(text, [&](std::string_view line) { return ok = take(line); });
  return ok ? InputResult{} : result_;
}

InputResult read_named_file(const std::string& name, SourceReader& reader) {
  struct stat st {};
  // A folder is refused with a message of its own; when stat fails, fopen's errno gives the reason
  // instead.
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return stop(kNoInput, false, "cannot read " + name + ": it is a folder");
  // The deleter closes the file on every return path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), &std::fclose);
  if (!f) return stop(kNoInput, false, "cannot read " + name + ": " + std::strerror(errno));
  return reader.read_file(f.get());
}

InputResult read_source(const Source& s, const std::string& cwd, CommandList& commands,
                        size_t max_bytes) {
  // "-" means standard input only for a file source; -c - sends the text "-".
  const bool std_in = !s.command && s.text == "-";
  const std::string label = s.command ? "-c" : std_in ? "standard input" : s.text;
  SourceReader reader(commands, max_bytes, label);
  // Must come before any add, so that the run's first field equals the number of commands already
  // held.
  commands.start_folder(source_folder(!s.command, s.text, cwd));
  if (s.command) {
    // A -c text is one command, not split into lines; parse_send_options has already refused CR
    // and LF in it.
    if (reader.take(s.text)) return {};
    return reader.result();
  }
  if (std_in) return reader.read_file(stdin);
  return read_named_file(s.text, reader);
}

}  // namespace

InputResult read_sources(const std::vector<Source>& sources, CommandList& commands,
                         size_t max_bytes) {
  const std::string cwd = working_folder();
  // Commands from earlier sources stay in commands after a failure; the result's
  // send_what_was_read tells the caller whether to send them.
  for (const Source& s : sources)
    if (InputResult r = read_source(s, cwd, commands, max_bytes); r.status != kOk) return r;
  return {};
}

}  // namespace vurna::send
