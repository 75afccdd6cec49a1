// The page's texts in reading order, and what a selection of them reads as.
#include <gtest/gtest.h>

#include "preview/page_text.h"

namespace vurna {
namespace {

// Texts 12 pixels high, given in no particular order.
PageText invoice() {
  // The texts are listed out of order, so every expected string below depends on the sorting.
  // "Widget A" sits at y=41 beside its amount at y=40. The empty text at id 7 tests dropping.
  // "Net" ends at x=42 and "30 days" starts at x=44, a 2-pixel gap.
  return PageText({
      {4, QStringLiteral("1234.56"), QRectF(300, 40, 50, 12)},
      {1, QStringLiteral("INVOICE INV-2024/0017"), QRectF(20, 10, 160, 14)},
      {5, QStringLiteral("Total due"), QRectF(20, 60, 60, 12)},
      {3, QStringLiteral("Widget A"), QRectF(20, 41, 55, 12)},  // a pixel lower than its amount
      {6, QStringLiteral("2469.12"), QRectF(300, 60, 50, 12)},
      {7, QString(), QRectF(20, 80, 0, 12)},                 // an empty PRINT
      {8, QStringLiteral("30 days"), QRectF(44, 90, 40, 12)},  // close to "Net": one phrase
      {9, QStringLiteral("Net"), QRectF(20, 90, 22, 12)},
  });
}

TEST(PageText, ReadsRowsTopToBottomAndEachRowLeftToRight) {
  const PageText t = invoice();
  // Rows are joined by a newline. Within a row, widely spaced texts get a tab: "Widget A" ends at
  // x=75 and its amount starts at x=300. "Net" and "30 days", 2 pixels apart, get a space instead.
  EXPECT_EQ(t.text(), QStringLiteral("INVOICE INV-2024/0017\n"
                                     "Widget A\t1234.56\n"
                                     "Total due\t2469.12\n"
                                     "Net 30 days"));
  // Eight texts are given, and only the empty one is dropped, leaving seven.
  ASSERT_EQ(t.texts().size(), 7U) << "the empty text is left out";
  // The dropped text has no index, so looking it up gives -1.
  EXPECT_EQ(t.index_of(7), -1);
  // The offset of "1234.56" in text() is 21 characters of the first row, plus 1 newline, plus the
  // 9 characters of "Widget A\t": 31 in all.
  EXPECT_EQ(t.start_of(t.index_of(4)), QStringLiteral("INVOICE INV-2024/0017\nWidget A\t").size());
  // With no texts, the page reads as an empty string.
  EXPECT_EQ(PageText().text(), QString());
}

// The rows are anchored to the first text, not chained from the last. "a" has its bottom at 10.
// "b" has its middle at 9 and joins that row. "c" has its middle at 11, below 10, and starts a new
// row even though it overlaps "b".
TEST(PageText, TheRowIsSetByItsFirstText) {
  // A text whose middle lies below the first text of a row starts a row.
  const PageText t({{1, QStringLiteral("a"), QRectF(0, 0, 10, 10)},
                    {2, QStringLiteral("b"), QRectF(25, 4, 10, 10)},    // middle at 9: same row
                    {3, QStringLiteral("c"), QRectF(40, 6, 10, 10)},    // middle at 11: next row
                    {4, QStringLiteral("d"), QRectF(0, 100, 10, 10)}});
  // "a" ends at x=10 and "b" starts at x=25, so they are joined by a tab.
  EXPECT_EQ(t.text(), QStringLiteral("a\tb\nc\nd"));
}

TEST(PageText, SelectionsReadInReadingOrder) {
  const PageText t = invoice();
  struct Case {
    const char* name;
    std::vector<TextPiece> pieces;
    QString text;
  };
  // In the "a word" piece, the second and third numbers pick characters 8 to 21 of "INVOICE
  // INV-2024/0017". "An item the page does not show" uses an id that is absent from the page, and
  // it reads as nothing.
  const Case cases[] = {
      {"nothing", {}, QString()},
      {"one amount", {t.whole(t.index_of(6))}, QStringLiteral("2469.12")},
      {"two rows, given backwards",
       {t.whole(t.index_of(6)), t.whole(t.index_of(5)), t.whole(t.index_of(4)),
        t.whole(t.index_of(3))},
       QStringLiteral("Widget A\t1234.56\nTotal due\t2469.12")},
      {"a column", {t.whole(t.index_of(4)), t.whole(t.index_of(6))},
       QStringLiteral("1234.56\n2469.12")},
      {"a word", {{1, 8, 13, 0.4, 1}}, QStringLiteral("INV-2024/0017")},
      {"an item the page does not show", {{77, 0, 3, 0, 1}}, QString()},
  };
  // SCOPED_TRACE puts the case name on any failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.text_of(c.pieces), c.text);
  }
  // The selection of every text reads the same as the whole page.
  EXPECT_EQ(t.text_of(t.all()), t.text());
}

TEST(PageText, WhatARectangleTouches) {
  const PageText t = invoice();
  auto texts = [&](const QRectF& band) { return t.text_of(t.touched_by(band)); };
  // The band covers y 35 to 75. It takes the rows at y=40/41 and y=60, but not the heading, which
  // ends at y=24, nor the rows at y=80 and y=90.
  EXPECT_EQ(texts(QRectF(10, 35, 400, 40)), QStringLiteral("Widget A\t1234.56\nTotal due\t2469.12"));
  EXPECT_EQ(texts(QRectF(290, 30, 5, 50)), QString()) << "left of the amounts, touching none";
  // This 2-pixel band at x=299 to 301 crosses the left edge of both amounts. They are in different
  // rows, so a newline joins them.
  EXPECT_EQ(texts(QRectF(299, 30, 2, 50)), QStringLiteral("1234.56\n2469.12"));
  // The point (25, 45) lies inside the rectangle of "Widget A", which spans x 20 to 75 and y 41 to
  // 53.
  EXPECT_EQ(t.at(QPointF(25, 45)), t.index_of(3));
  // x=200 falls in the gap between "Widget A" (ending at x=75) and the amount (starting at x=300).
  EXPECT_EQ(t.at(QPointF(200, 45)), -1);
}

TEST(PageText, PiecesStandWhereTheirTextIs) {
  const PageText t = invoice();
  const TextPiece word{1, 8, 13, 0.5, 1};
  // The area uses the fourth and fifth numbers as fractions of the text's width. The text spans x
  // 20 to 180, which is 160 wide. Fractions 0.5 to 1 give x 100 to 180, a width of 80, at the
  // text's own height of 14.
  EXPECT_EQ(t.area_of(word), QRectF(100, 10, 80, 14));
  // range_of gives the offsets of the first character and of one past the last in text(): 8 and 21
  // here.
  const auto [first, last] = t.range_of(word);
  EXPECT_EQ(t.text().mid(first, last - first), QStringLiteral("INV-2024/0017"));
  // A piece of an unknown item maps to the empty range (0, 0) and an empty area.
  EXPECT_EQ(t.range_of({77, 0, 3, 0, 1}), std::make_pair(0, 0));
  EXPECT_TRUE(t.area_of({77, 0, 3, 0, 1}).isEmpty());
}

}  // namespace
}  // namespace vurna
