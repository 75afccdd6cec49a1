/*
 * Finds a query in the report's shown texts, giving byte offsets and lengths in each item's UTF-8
 * text. TextFinder prepares the needle once, and each chooses an exact search, a byte scan that
 * ignores ASCII case, or Qt's Unicode case-insensitive search. On top of it, in_item, scan,
 * first_from and next make forward and backward searches that wrap round the report. MissingQuery
 * remembers a query and tells whether a new one contains it. MatchCounter counts occurrences a
 * batch of items at a time and, once done, gives an occurrence its ordinal.
 */
#include "preview/text_finder.h"

#include <algorithm>
#include <cstring>

namespace vurna {

namespace {

bool is_ascii(const QString& s) {
  // Checks UTF-16 units; any unit at or above 0x80 sends searches without case to Unicode folding.
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Only A to Z change; bytes of multibyte UTF-8 sequences stay as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

void fold_ascii(std::string_view text, std::string& out) {
  out.resize(text.size());
  std::transform(text.begin(), text.end(), out.begin(), lower);
}

// True when every byte of text is ASCII; eight bytes at a time.
bool ascii_only(std::string_view text) {
  uint64_t seen = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    // memcpy reads eight bytes without alignment demands.
    std::memcpy(&word, text.data() + i, 8);
    seen |= word;
  }
  for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
  // The mask holds the top bit of each byte, which any byte at or above 0x80 sets.
  return (seen & 0x8080808080808080ULL) == 0;
}

// The first place at or after `from` where text, read with ASCII capitals
// lower-cased, holds needle (already lower-cased); npos when none.
size_t find_ignoring_case(std::string_view text, std::string_view needle, size_t from) {
  // The size check also keeps last below from wrapping around.
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  const char first = needle[0];
  // Candidates are filtered on the needle's first letter in either case before the rest is
  // compared lower-cased.
  const char first_upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - ('a' - 'A')) : first;
  const size_t last = text.size() - needle.size();
  for (size_t i = from; i <= last; ++i) {
    if (text[i] != first && text[i] != first_upper) continue;
    size_t k = 1;
    while (k < needle.size() && lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

int32_t utf8_size(QStringView s) { return static_cast<int32_t>(s.toUtf8().size()); }

}  // namespace

// Only the print kinds show text; every other listed kind gives an empty view, which finds nothing
// and which the counter skips.
std::string_view shown_text(const ReportItem& item) {
  switch (item.kind) {
    case ItemKind::Print: case ItemKind::PrintAt: case ItemKind::PrintTo:
      return item.arg1;
    case ItemKind::GotoXY: case ItemKind::Skip: case ItemKind::Line: case ItemKind::LineWidth:
    case ItemKind::Box: case ItemKind::Picture: case ItemKind::Page: case ItemKind::Font:
    case ItemKind::Size: case ItemKind::Bold: case ItemKind::Italic: case ItemKind::Underline:
      return {};
  }
  return {};  // not a kind of the table
}

TextFinder::TextFinder(const QString& query, bool match_case)
    : query_(query), match_case_(match_case), ascii_needle_(is_ascii(query)) {
  // Only a case-insensitive ASCII query is lower-cased here; otherwise needle_ keeps the query's
  // bytes, and Unicode folding works on query_ instead.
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
  // from equal to the text's size is allowed and finds nothing; an empty needle finds nothing.
  if (needle_.empty() || from < 0 || static_cast<size_t>(from) > text.size()) return;
  const auto len = static_cast<int32_t>(needle_.size());
  if (match_case_) {
    for (size_t pos = text.find(needle_, static_cast<size_t>(from)); pos != std::string_view::npos;
         pos = text.find(needle_, pos + needle_.size())) {
      if (!f(static_cast<int32_t>(pos), len)) return;
    }
    return;
  }
  // The byte scan is used only when both the query and the text are ASCII.
  if (!ascii_needle_ || !ascii_only(text)) {
    each_folded(text, from, f);
    return;
  }
  for (size_t pos = find_ignoring_case(text, needle_, static_cast<size_t>(from));
       pos != std::string_view::npos; pos = find_ignoring_case(text, needle_, pos + needle_.size())) {
    if (!f(static_cast<int32_t>(pos), len)) return;
  }
}

// The same by Unicode case folding, for texts or queries beyond ASCII.
template <typename F>
void TextFinder::each_folded(std::string_view text, int32_t from, F&& f) const {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The byte offset becomes a UTF-16 index by decoding the bytes before it.
  qsizetype at = QString::fromUtf8(text.data(), from).size();
  while ((at = s.indexOf(query_, at, Qt::CaseInsensitive)) >= 0) {
    const QStringView v(s);
    // Positions go back into UTF-8 bytes so every path reports the same units.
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
    // With a limit, each occurrence before it overwrites found and the first one at or past it
    // stops the walk; without one, the first occurrence ends it.
    if (before >= 0 && off >= before) return false;
    found = {item, off, len};
    return before >= 0;  // backwards keeps the last one before the limit
  });
  return found;
}

TextMatch TextFinder::scan(const Report& report, int32_t first, int32_t last,
                           bool backwards) const {
  const int32_t step = backwards ? -1 : 1;
  // Inclusive in the given direction; a range running the other way checks nothing.
  for (int32_t i = first; backwards ? i >= last : i <= last; i += step) {
    if (TextMatch m = in_item(report, i, 0, backwards ? INT32_MAX : -1)) return m;
  }
  return {};
}

TextMatch TextFinder::first_from(const Report& report, int32_t item, int32_t offset) const {
  const int32_t n = report.item_count();
  if (empty() || n <= 0) return {};
  // Searches item from offset, the later items, then from item 1 round to the one before, and last
  // the starting item from 0; e.g. item 5 of 9 searches 5 from offset, 6 to 9, 1 to 4, then 5 from
  // 0.
  item = std::clamp(item, 1, n);
  if (TextMatch m = in_item(report, item, offset, -1)) return m;
  if (TextMatch m = scan(report, item + 1, n, false)) return m;
  if (TextMatch m = scan(report, 1, item - 1, false)) return m;
  return in_item(report, item, 0, -1);
}

TextMatch TextFinder::next(const Report& report, const TextMatch& current, bool backwards) const {
  const int32_t n = report.item_count();
  if (empty() || n <= 0) return {};
  // No current match, or one past the report's end, restarts at the first item.
  if (!current || current.item > n) return first_from(report, 1, 0);
  const int32_t item = current.item;
  // Forward skips past the current occurrence, by at least one byte even for a zero length.
  if (!backwards) return first_from(report, item, current.offset + std::max(current.length, 1));
  // Backward: earlier occurrences in the item, earlier items down to 1, then from the last item
  // down, and finally the item's last occurrence, which is the current one when it is the only
  // one.
  if (TextMatch m = in_item(report, item, 0, current.offset)) return m;
  if (TextMatch m = scan(report, item - 1, 1, true)) return m;
  if (TextMatch m = scan(report, n, item + 1, true)) return m;
  return in_item(report, item, 0, INT32_MAX);
}

void MissingQuery::remember(const QString& query, bool match_case) {
  query_ = query;
  match_case_ = match_case;
  // An empty query is never known, so covers returns false for it.
  known_ = !query.isEmpty();
}

// Without case, letters compare folded one by one, as the finder compares
// them, so an occurrence of the longer query holds one of the shorter.
bool MissingQuery::covers(const QString& query, bool match_case) const {
  if (!known_ || match_case != match_case_) return false;
  // E.g. with "abc" remembered, the query "xabcd" is covered.
  return query.contains(query_, match_case ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void MatchCounter::restart(int32_t item_count) {
  counted_.clear();
  item_count_ = item_count;
  next_item_ = 1;
  total_ = 0;
}

bool MatchCounter::count_some(const TextFinder& finder, const Report& report, int32_t items) {
  // At least one item per call, never past the count: from 1 with batches of 50 and 120 items, 1
  // to 50, 51 to 100, then 101 to 120.
  const int32_t last = std::min(item_count_, next_item_ + std::max(items, 1) - 1);
  for (int32_t i = next_item_; i <= last; ++i) {
    const std::string_view text = shown_text(report.item(i));
    if (text.empty()) continue;
    if (const int32_t c = finder.count_in(text)) {
      // Only items with occurrences are recorded, with the total before them, in rising item
      // order, which ordinal's binary search needs.
      counted_.push_back({i, total_});
      total_ += c;
    }
  }
  next_item_ = last + 1;
  return done();
}

int64_t MatchCounter::ordinal(const TextFinder& finder, const Report& report,
                              const TextMatch& m) const {
  // 0 means no ordinal: counting unfinished, no match, or an item with no recorded occurrences.
  if (!done() || !m) return 0;
  const auto it = std::lower_bound(counted_.begin(), counted_.end(), m.item,
                                   [](const Counted& c, int32_t item) { return c.item < item; });
  if (it == counted_.end() || it->item != m.item) return 0;
  int64_t k = 0;
  // Counts the item's occurrences before m, so the ordinal starts at 1: 7 before the item with m
  // its third gives 10.
  for (const TextMatch& o : finder.matches_in(shown_text(report.item(m.item)), m.item)) {
    if (o.offset >= m.offset) break;
    ++k;
  }
  return it->before + k + 1;
}

}  // namespace vurna
