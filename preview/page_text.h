// The texts of the page on show as they stand on the sheet, in reading
// order: rows from top to bottom, each row from left to right. Gives the
// page's text as one string (what a screen reader reads) and the text of a
// selection of pieces (what Copy takes), both joined by one rule: rows by a
// line feed, texts of one row by a space, or by a tab where they stand apart
// as columns do: further apart than the first one's height, or put at a
// column of its own with any room before it.
#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace vurna {

// One text item as drawn.
struct SheetText {
  int32_t item = 0;  // the report's item number
  QString text;
  QRectF area;  // on the sheet, in logical pixels
  // Put at a column of its own (PRINTAT, PRINTTO) rather than where the
  // pen stood.
  bool at_column = false;
};

// A selected piece of one item's text: characters [offset, offset + length)
// (UTF-16 units of the item's text), standing from the share `from` of the
// item's drawn width to the share `to` (0 and 1 for the whole text). Kept by
// item number and shares, so that it holds at any zoom.
struct TextPiece {
  int32_t item = 0;
  int offset = 0;
  int length = 0;
  double from = 0, to = 1;
  friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

class PageText {
 public:
  PageText() = default;
  // Texts in any order; empty ones are left out.
  explicit PageText(std::vector<SheetText> texts);

  // In reading order.
  const std::vector<SheetText>& texts() const { return texts_; }
  // The whole page's text, and where text i begins in it.
  const QString& text() const { return text_; }
  int start_of(int i) const { return start_[static_cast<size_t>(i)]; }
  // The text drawn at p, or -1.
  int at(QPointF p) const;
  // The text of an item, or -1 when the page does not show it.
  int index_of(int32_t item) const { return index_.value(item, -1); }

  TextPiece whole(int i) const;
  // Whole texts: those a rectangle touches, and all of them.
  std::vector<TextPiece> touched_by(const QRectF& band) const;
  std::vector<TextPiece> all() const;

  // The pieces' text in reading order; pieces of items the page does not
  // show are left out.
  QString text_of(std::vector<TextPiece> pieces) const;
  QRectF area_of(const TextPiece& p) const;
  // Where a piece stands in text(): first character and one past its last.
  std::pair<int, int> range_of(const TextPiece& p) const;

 private:
  // What stands between text a and the next one b, given their areas.
  QChar separator(int a, const QRectF& area_a, int b, const QRectF& area_b) const;

  std::vector<SheetText> texts_;
  std::vector<int> row_;    // the row of each text
  std::vector<int> start_;  // where each text begins in text_
  QHash<int32_t, int> index_;
  QString text_;
};

}  // namespace vurna
