#include "preview/text_finder.h"

#include <algorithm>

namespace vurna {

namespace {

bool is_ascii(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// out := text with ASCII capitals lower-cased; false when text is not pure
// ASCII (then out is of no use).
bool fold_ascii(std::string_view text, std::string& out) {
  out.resize(text.size());
  unsigned char seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    seen |= c;
    out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return (seen & 0x80) == 0;
}

int32_t utf8_size(QStringView s) { return static_cast<int32_t>(s.toUtf8().size()); }

}  // namespace

std::string_view shown_text(const ReportItem& item) {
  switch (item.kind) {
    case ItemKind::Print: case ItemKind::PrintAt: case ItemKind::PrintTo:
      return item.arg1;
    default:
      return {};
  }
}

TextFinder::TextFinder(const QString& query, bool match_case)
    : query_(query), match_case_(match_case), ascii_needle_(is_ascii(query)) {
  const std::string utf8 = query.toStdString();
  if (match_case_ || !ascii_needle_) {
    needle_ = utf8;
  } else {
    fold_ascii(utf8, needle_);
  }
}

// Calls f(offset, length) for each occurrence in text at or after byte
// `from`, left to right, until f returns false.
template <typename F>
void TextFinder::each(std::string_view text, int32_t from, F&& f) const {
  if (needle_.empty() || from < 0 || static_cast<size_t>(from) > text.size()) return;
  std::string_view hay = text;
  if (!match_case_) {
    const bool quick = ascii_needle_ && text.size() >= needle_.size();
    if (quick && fold_ascii(text, folded_)) {
      hay = folded_;
    } else if (ascii_needle_ && text.size() < needle_.size() &&
               std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return;  // too short, and plain ASCII folds to the same length
    } else {
      each_folded(text, from, f);
      return;
    }
  }
  const auto len = static_cast<int32_t>(needle_.size());
  for (size_t pos = hay.find(needle_, static_cast<size_t>(from)); pos != std::string_view::npos;
       pos = hay.find(needle_, pos + needle_.size())) {
    if (!f(static_cast<int32_t>(pos), len)) return;
  }
}

// The same by Unicode case folding, for texts or queries beyond ASCII.
template <typename F>
void TextFinder::each_folded(std::string_view text, int32_t from, F&& f) const {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  qsizetype at = QString::fromUtf8(text.data(), from).size();
  while ((at = s.indexOf(query_, at, Qt::CaseInsensitive)) >= 0) {
    const QStringView v(s);
    if (!f(utf8_size(v.left(at)), utf8_size(v.mid(at, query_.size())))) return;
    at += query_.size();
  }
}

std::vector<TextMatch> TextFinder::matches_in(std::string_view text, int32_t item) const {
  std::vector<TextMatch> out;
  each(text, 0, [&](int32_t off, int32_t len) {
    out.push_back({item, off, len});
    return true;
  });
  return out;
}

int32_t TextFinder::count_in(std::string_view text) const {
  int32_t n = 0;
  each(text, 0, [&](int32_t, int32_t) {
    ++n;
    return true;
  });
  return n;
}

TextMatch TextFinder::in_item(const Report& report, int32_t item, int32_t from,
                              int32_t before) const {
  TextMatch found;
  each(shown_text(report.item(item)), from, [&](int32_t off, int32_t len) {
    if (before >= 0 && off >= before) return false;
    found = {item, off, len};
    return before >= 0;  // backwards keeps the last one before the limit
  });
  return found;
}

TextMatch TextFinder::scan(const Report& report, int32_t first, int32_t last,
                           bool backwards) const {
  const int32_t step = backwards ? -1 : 1;
  for (int32_t i = first; backwards ? i >= last : i <= last; i += step) {
    if (TextMatch m = in_item(report, i, 0, backwards ? INT32_MAX : -1)) return m;
  }
  return {};
}

TextMatch TextFinder::first_from(const Report& report, int32_t item, int32_t offset) const {
  const int32_t n = report.item_count();
  if (empty() || n <= 0) return {};
  item = std::clamp(item, 1, n);
  if (TextMatch m = in_item(report, item, offset, -1)) return m;
  if (TextMatch m = scan(report, item + 1, n, false)) return m;
  if (TextMatch m = scan(report, 1, item - 1, false)) return m;
  return in_item(report, item, 0, -1);
}

TextMatch TextFinder::next(const Report& report, const TextMatch& current, bool backwards) const {
  const int32_t n = report.item_count();
  if (empty() || n <= 0) return {};
  if (!current || current.item > n) return first_from(report, 1, 0);
  const int32_t item = current.item;
  if (!backwards) return first_from(report, item, current.offset + std::max(current.length, 1));
  if (TextMatch m = in_item(report, item, 0, current.offset)) return m;
  if (TextMatch m = scan(report, item - 1, 1, true)) return m;
  if (TextMatch m = scan(report, n, item + 1, true)) return m;
  return in_item(report, item, 0, INT32_MAX);
}

void MatchCounter::restart(int32_t item_count) {
  counted_.clear();
  item_count_ = item_count;
  next_item_ = 1;
  total_ = 0;
}

bool MatchCounter::count_some(const TextFinder& finder, const Report& report, int32_t items) {
  const int32_t last = std::min(item_count_, next_item_ + std::max(items, 1) - 1);
  for (int32_t i = next_item_; i <= last; ++i) {
    const std::string_view text = shown_text(report.item(i));
    if (text.empty()) continue;
    if (const int32_t c = finder.count_in(text)) {
      counted_.push_back({i, total_});
      total_ += c;
    }
  }
  next_item_ = last + 1;
  return done();
}

int64_t MatchCounter::ordinal(const TextFinder& finder, const Report& report,
                              const TextMatch& m) const {
  if (!done() || !m) return 0;
  const auto it = std::lower_bound(counted_.begin(), counted_.end(), m.item,
                                   [](const Counted& c, int32_t item) { return c.item < item; });
  if (it == counted_.end() || it->item != m.item) return 0;
  int64_t k = 0;
  for (const TextMatch& o : finder.matches_in(shown_text(report.item(m.item)), m.item)) {
    if (o.offset >= m.offset) break;
    ++k;
  }
  return it->before + k + 1;
}

}  // namespace vurna
