// Fuzz target: the conversation wire format. Any bytes, cut into any pieces,
// give the same lines as the whole-text line rule; no delivered line holds
// a line end or exceeds the bound; an over-long line ends the stream and
// nothing after it is delivered; every line parses to exactly one message kind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/wire_format.h"
#include "report/encoding.h"
#include "tests/fuzz/report_invariants.h"

using namespace vurna;

namespace {

constexpr size_t kSmallBound = 64;

struct Result {
  std::vector<std::string> lines;
  int too_long = 0;
};

Result split(std::string_view input, size_t piece) {
  Result r;
  wire::LineSplitter s(kSmallBound);
  auto on_line = [&](std::string_view l) {
    fuzz::check(find_line_end(l) == std::string_view::npos, "a line holds no CR or LF");
    fuzz::check(l.size() <= kSmallBound, "a line keeps the bound");
    fuzz::check(r.too_long == 0, "nothing after an over-long line");
    r.lines.emplace_back(l);
    return true;
  };
  auto on_long = [&] { ++r.too_long; };
  for (size_t i = 0; i < input.size(); i += piece)
    s.feed(input.substr(i, piece), on_line, on_long);
  fuzz::check(r.too_long <= 1, "an over-long line is reported once");
  return r;
}

// What the lines must be: the complete lines before the first over-long
// one, as the whole-text line rule cuts them.
Result expected(std::string_view input) {
  Result r;
  size_t pos = 0;
  while (pos < input.size()) {
    const LineBounds b = line_at(input, pos);
    if (b.end - pos > kSmallBound) {
      r.too_long = 1;
      return r;
    }
    if (b.next == b.end) return r;  // no line end yet
    r.lines.emplace_back(input.substr(pos, b.end - pos));
    pos = b.next;
  }
  return r;
}

void check_message(std::string_view line) {
  const wire::Message m = wire::parse_message(line);
  // A UTF-8 byte-order mark at the start of a line is dropped before the
  // message is read; the rules below hold for the rest of the line.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  switch (m.kind) {
    case wire::MessageKind::Open:
    case wire::MessageKind::Exec:
      fuzz::check(m.text.size() <= line.size() &&
                      line.substr(line.size() - m.text.size()) == m.text,
                  "the text is the line's tail exactly");
      fuzz::check(line.size() == 4 || line.size() - m.text.size() == 5, "text after one blank");
      break;
    case wire::MessageKind::Folder:
      fuzz::check(line.substr(line.size() - m.text.size()) == m.text &&
                      (line.size() == 6 || line.size() - m.text.size() == 7),
                  "the folder is the line after FOLDER and one blank");
      break;
    case wire::MessageKind::Close:
      fuzz::check(line == "CLOSE" || line == "CLOSE WINDOW", "CLOSE stands alone or asks WINDOW");
      break;
    case wire::MessageKind::Show:
      fuzz::check(line == "SHOW", "SHOW stands alone");
      break;
    case wire::MessageKind::Blank:
      fuzz::check(line.empty(), "only an empty line is blank");
      break;
    case wire::MessageKind::Unknown:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Result want = expected(input);
  for (size_t piece : {size_t{1}, size_t{7}, size_t{64}, size + 1}) {
    if (piece == 0) continue;
    const Result got = split(input, piece);
    fuzz::check(got.lines == want.lines, "the same lines whatever the pieces");
    fuzz::check(got.too_long == want.too_long, "the same verdict on over-long lines");
  }
  for (const auto& l : want.lines) check_message(l);
  return 0;
}
