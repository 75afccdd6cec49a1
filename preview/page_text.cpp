/*
 * The constructor builds the reading order once. It drops empty texts, sorts them by top, groups
 * them into rows and orders each row left to right. It then joins them into text_ with separators,
 * noting each text's start, row and item index. text_of sorts any pieces into that same order and
 * joins them by the same separator rule, so copied text matches the page string.
 */
#include "preview/page_text.h"

#include <algorithm>
#include <numeric>

namespace vurna {

PageText::PageText(std::vector<SheetText> texts) {
  std::erase_if(texts, [](const SheetText& t) { return t.text.isEmpty(); });
  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return texts[a].area.top() < texts[b].area.top();
  });
  // A row: the texts whose middle lies within the height of the row's first
  // (topmost) text; each row then read from left to right.
  std::vector<int> rows(texts.size());
  int row = -1;
  double row_bottom = 0;
  for (const size_t i : order) {
    const QRectF& a = texts[i].area;
    // With a first text at top 0 and bottom 20, a text whose middle is at 15 joins its row; one
    // with its middle at 22 starts a new row.
    if (row < 0 || a.center().y() >= row_bottom) {
      ++row;
      row_bottom = a.bottom();
    }
    rows[i] = row;
  }
  // Stable sorting keeps texts with equal lefts in their top order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (rows[a] != rows[b]) return rows[a] < rows[b];
    return texts[a].area.left() < texts[b].area.left();
  });
  texts_.reserve(texts.size());
  for (const size_t i : order) {
    // QHash::insert replaces, so an item number drawn twice maps to its later text in reading
    // order.
    index_.insert(texts[i].item, static_cast<int>(texts_.size()));
    row_.push_back(rows[i]);
    texts_.push_back(std::move(texts[i]));
  }
  start_.reserve(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) {
    const int k = static_cast<int>(i);
    if (k > 0) text_ += separator(k - 1, texts_[i - 1].area, k, texts_[i].area);
    // The start is taken after the separator, so it points at the text's first character.
    start_.push_back(static_cast<int>(text_.size()));
    text_ += texts_[i].text;
  }
}

// Texts further apart than the height of the first stand in columns; so
// does a text put at a column (an amount ending at its column beside its
// label) with room before it, however little.
QChar PageText::separator(int a, const QRectF& area_a, int b, const QRectF& area_b) const {
  if (row_[static_cast<size_t>(a)] != row_[static_cast<size_t>(b)]) return QLatin1Char('\n');
  const double gap = area_b.left() - area_a.right();
  // If the first text is 12 high, a gap of 15 gives a tab and a gap of 5 a space. A text put at a
  // column gets a tab with any positive gap, but a space when it touches or overlaps.
  const bool column = gap > area_a.height() || (texts_[static_cast<size_t>(b)].at_column && gap > 0);
  return column ? QLatin1Char('\t') : QLatin1Char(' ');
}

// Overlapping texts resolve to the first one in reading order.
int PageText::at(QPointF p) const {
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (texts_[i].area.contains(p)) return static_cast<int>(i);
  }
  return -1;
}

TextPiece PageText::whole(int i) const {
  const SheetText& t = texts_[static_cast<size_t>(i)];
  return {t.item, 0, static_cast<int>(t.text.size()), 0, 1};
}

std::vector<TextPiece> PageText::touched_by(const QRectF& band) const {
  std::vector<TextPiece> out;
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (texts_[i].area.intersects(band)) out.push_back(whole(static_cast<int>(i)));
  }
  return out;
}

std::vector<TextPiece> PageText::all() const {
  std::vector<TextPiece> out;
  out.reserve(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) out.push_back(whole(static_cast<int>(i)));
  return out;
}

QString PageText::text_of(std::vector<TextPiece> pieces) const {
  // Pieces of unknown items are dropped before sorting, since index_of would give -1.
  std::erase_if(pieces, [&](const TextPiece& p) { return index_of(p.item) < 0; });
  std::stable_sort(pieces.begin(), pieces.end(), [&](const TextPiece& a, const TextPiece& b) {
    const int ia = index_of(a.item), ib = index_of(b.item);
    // Pieces of one item keep their offset order.
    return ia != ib ? ia < ib : a.offset < b.offset;
  });
  QString out;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const TextPiece& p = pieces[k];
    const int i = index_of(p.item);
    if (k > 0) {
      const TextPiece& before = pieces[k - 1];
      // The separator is judged from the pieces' partial areas, so two pieces of one item can also
      // be joined by a space or a tab.
      out += separator(index_of(before.item), area_of(before), i, area_of(p));
    }
    out += QStringView(texts_[static_cast<size_t>(i)].text).mid(p.offset, p.length);
  }
  return out;
}

QRectF PageText::area_of(const TextPiece& p) const {
  const int i = index_of(p.item);
  if (i < 0) return {};
  const QRectF& a = texts_[static_cast<size_t>(i)].area;
  // With an area at left 100 and width 80, shares 0.25 to 0.5 give left 120 and width 20.
  return QRectF(a.left() + a.width() * p.from, a.top(), a.width() * (p.to - p.from), a.height());
}

std::pair<int, int> PageText::range_of(const TextPiece& p) const {
  const int i = index_of(p.item);
  if (i < 0) return {0, 0};
  const int size = static_cast<int>(texts_[static_cast<size_t>(i)].text.size());
  const int first = std::clamp(p.offset, 0, size);
  // Offset -3 and length 10 in a 5-character text give first 0 and last 5; last is never below
  // first.
  const int last = std::clamp(p.offset + p.length, first, size);
  return {start_of(i) + first, start_of(i) + last};
}

}  // namespace vurna
