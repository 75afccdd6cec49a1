// Finding text in a report: the texts of its PRINT, PRINTAT and PRINTTO
// items, the words the user reads on the sheet. Works on the items, not on
// drawn pixels, so a search runs at memory speed over any number of pages.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"

namespace vurna {

// One occurrence: the item, and the bytes of its UTF-8 text that match.
struct TextMatch {
  int32_t item = 0;  // 1-based; 0 means none
  int32_t offset = 0;
  int32_t length = 0;
  explicit operator bool() const { return item > 0; }
  friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// The text an item shows on the sheet, or an empty view for items that
// show none.
std::string_view shown_text(const ReportItem& item);

class TextFinder {
 public:
  // An empty query matches nothing. Case is ignored unless asked for, by
  // Unicode case folding.
  TextFinder(const QString& query, bool match_case);

  bool empty() const { return needle_.empty(); }
  // True when query is this one typed on (the same case rule).
  bool extended_by(const QString& query, bool match_case) const {
    return match_case == match_case_ && query.startsWith(query_);
  }

  // Occurrences in one text, left to right, never overlapping.
  std::vector<TextMatch> matches_in(std::string_view text, int32_t item) const;
  int32_t count_in(std::string_view text) const;

  // The first occurrence at or after `from` (items from.item on, bytes from
  // from.offset on in that item), going round to the report's start.
  TextMatch first_from(const Report& report, int32_t item, int32_t offset) const;
  // The next occurrence after `current`, or before it when backwards,
  // going round at either end of the report.
  TextMatch next(const Report& report, const TextMatch& current, bool backwards) const;

 private:
  template <typename F>
  void each(std::string_view text, int32_t from, F&& f) const;
  template <typename F>
  void each_folded(std::string_view text, int32_t from, F&& f) const;
  // In one item: the first occurrence at or after byte `from` when before
  // is -1, else the last one that starts before byte `before`.
  TextMatch in_item(const Report& report, int32_t item, int32_t from, int32_t before) const;
  TextMatch scan(const Report& report, int32_t first, int32_t last, bool backwards) const;

  QString query_;
  std::string needle_;   // UTF-8; ASCII letters lower-cased when folding
  bool match_case_;
  bool ascii_needle_;
};

// A query known to match nothing in the report as it stands. A query that
// holds it (typed on after it) matches nothing either, so it needs no scan.
// Forgotten when the report changes.
class MissingQuery {
 public:
  void remember(const QString& query, bool match_case);
  void forget() { known_ = false; }
  // True when query cannot match, because it holds a query that did not.
  bool covers(const QString& query, bool match_case) const;

 private:
  QString query_;
  bool match_case_ = false;
  bool known_ = false;
};

// Counts every occurrence in a report, a slice of items at a time, keeping
// for each item that has occurrences how many come before it, so that the
// ordinal of any occurrence is found at once.
class MatchCounter {
 public:
  void restart(int32_t item_count);
  // Counts up to `items` more items; true when the report is done.
  bool count_some(const TextFinder& finder, const Report& report, int32_t items);
  bool done() const { return next_item_ > item_count_; }
  int64_t total() const { return total_; }
  // 1-based ordinal of an occurrence among all; 0 until counting is done.
  int64_t ordinal(const TextFinder& finder, const Report& report, const TextMatch& m) const;

 private:
  struct Counted {
    int32_t item;
    int64_t before;
  };
  std::vector<Counted> counted_;
  int32_t item_count_ = 0;
  int32_t next_item_ = 1;
  int64_t total_ = 0;
};

}  // namespace vurna
