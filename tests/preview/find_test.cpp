// The find bar on a real window: queries on a generated report, the pages
// they land on, "n of m", the mark on the sheet and scrolling to it.
#include <algorithm>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "preview/find_bar.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

constexpr int kPages = 12;

// Page k holds "Page k header", "Order k", and either "Total due: k" (every
// third page) or "subtotal"; page 7 also "Ñandú and ñandú". Every page sets
// the font "Total", which is not text on the page.
std::string find_report() {
  std::string s = "SETPAGE(80,60,VERTICAL)\r\n";
  for (int k = 1; k <= kPages; ++k) {
    const std::string n = std::to_string(k);
    s += "SETFONTNAME(Total)\r\nGOTOXY(5,5)\r\nPRINT(Page " + n + " header)\r\n";
    s += "PRINTAT(10,Order " + n + ")\r\n";
    s += k % 3 == 0 ? "PRINTTO(70,Total due: " + n + ")\r\n" : "PRINT(subtotal)\r\n";
    if (k == 7) s += "PRINT(Ñandú and ñandú)\r\n";
    s += "GOTOXY(5,55)\r\nPRINT(Footer " + n + ")\r\n";
    if (k < kPages) s += "PAGE\r\n";
  }
  return s;
}

class FindTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    open_window();
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("F.VRN"), find_report())));
    window->PVW_openfile();
    bar = window->find_bar();
    ASSERT_NE(bar, nullptr);
  }
  void type(const QString& text, bool match_case = false) {
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    auto* box = bar->findChild<QAbstractButton*>(QStringLiteral("find_case"));
    box->setChecked(match_case);
    bar->field()->selectAll();
    QTest::keyClick(bar->field(), Qt::Key_Delete);
    for (const QChar ch : text) {
      // Letters beyond ASCII come as a key press carrying their text.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(bar->field(), &press);
      QCoreApplication::sendEvent(bar->field(), &release);
    }
    finish_counting();
  }
  void finish_counting() {
    for (int i = 0; i < 100000 && bar->counting(); ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(bar->counting());
  }
  void enter(bool back = false) {
    QTest::keyClick(bar->field(), Qt::Key_Return, back ? Qt::ShiftModifier : Qt::NoModifier);
  }
  QString count_label() const { return bar->findChild<QLabel*>(QStringLiteral("find_count"))->text(); }
  QString of(int n, int m) const { return QStringLiteral("%1 of %2").arg(n).arg(m); }
  FindBar* bar = nullptr;
};

TEST_F(FindTest, QueriesCountTheirMatchesAndLandOnTheirPages) {
  struct Case {
    const char* name;
    const char* query;
    bool match_case;
    int count;
    std::vector<int> pages;  // pages of the first matches, Enter after Enter
  };
  const Case cases[] = {
      {"one per page", "order", false, kPages, {1, 2, 3, 4}},
      {"case asked for", "Order", true, kPages, {1, 2, 3}},
      {"case asked for, none", "ORDER", true, 0, {}},
      {"two kinds of text", "TOTAL", false, kPages, {1, 2, 3}},
      {"every third page", "total due", false, 4, {3, 6, 9, 12, 3}},
      {"beyond ASCII", "ÑANDÚ", false, 2, {7, 7, 7}},
      {"beyond ASCII, case", "ñandú", true, 1, {7, 7}},
      {"prefix of numbers", "page 1", false, 4, {1, 10, 11, 12, 1}},
      {"nowhere", "zebra", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->field()->clear();  // a fresh search, not the last one's again
    bar->close_bar();
    window->view().first_page();
    type(QString::fromUtf8(c.query), c.match_case);
    EXPECT_EQ(bar->total(), c.count);
    EXPECT_EQ(count_label(), of(c.count == 0 ? 0 : 1, c.count));
    if (c.pages.empty()) {
      EXPECT_FALSE(bar->current());
      EXPECT_TRUE(window->view().marked_area().isEmpty());
      continue;
    }
    for (size_t k = 0; k < c.pages.size(); ++k) {
      if (k > 0) enter();
      EXPECT_EQ(window->view().current_page(), c.pages[k]) << "match " << k + 1;
      EXPECT_EQ(count_label(), of(static_cast<int>(k % c.count) + 1, c.count));
      EXPECT_FALSE(window->view().marked_area().isEmpty());
    }
  }
}

TEST_F(FindTest, SearchStartsAtThePageShownAndGoesBothWays) {
  window->view().go_to_page(5);
  type(QStringLiteral("order"));
  EXPECT_EQ(window->view().current_page(), 5);
  EXPECT_EQ(count_label(), of(5, kPages));
  enter(true);  // Shift+Enter
  EXPECT_EQ(window->view().current_page(), 4);
  EXPECT_EQ(count_label(), of(4, kPages));
  QTest::keyClick(window, Qt::Key_F3);
  QTest::keyClick(window, Qt::Key_F3);
  EXPECT_EQ(window->view().current_page(), 6);
  // Closed and opened again on the first page, it starts there, and goes
  // back round to the last match.
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  window->view().first_page();
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  finish_counting();
  EXPECT_EQ(window->view().current_page(), 1);
  EXPECT_EQ(bar->field()->text(), QStringLiteral("order"));
  enter(true);
  finish_counting();
  EXPECT_EQ(window->view().current_page(), kPages);
  EXPECT_EQ(count_label(), of(kPages, kPages));
}

TEST_F(FindTest, TheMarkCoversTheFoundWordsOnTheSheet) {
  type(QStringLiteral("due"));
  ASSERT_EQ(window->view().current_page(), 3);
  const QRectF mark = window->view().marked_area();
  ASSERT_FALSE(mark.isEmpty());
  // The page's own image (without the mark) has ink under the mark: the
  // word is there. "due" is the middle of "Total due: 3", so the mark starts
  // right of the line's first ink.
  const QImage page = window->view().surface().image();
  const qreal dpr = page.devicePixelRatio();
  auto ink_in = [&](QRectF r) {
    int n = 0;
    const QRect d = QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect() & page.rect();
    for (int y = d.top(); y <= d.bottom(); ++y)
      for (int x = d.left(); x <= d.right(); ++x) n += qGray(page.pixel(x, y)) < 128;
    return n;
  };
  EXPECT_GT(ink_in(mark), 0);
  const QRectF left_of_mark(0, mark.top(), mark.left(), mark.height());
  EXPECT_GT(ink_in(left_of_mark), 0) << "\"Total \" stands before it";
  // Closing the bar takes the mark away; the page stays.
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(window->view().marked_area().isEmpty());
  EXPECT_EQ(window->view().current_page(), 3);
}

TEST_F(FindTest, AMatchOutOfViewIsScrolledIntoIt) {
  QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);  // full size: the page is tall
  ASSERT_GT(child<QScrollBar>("B_despv")->maximum(), 1);
  child<QScrollBar>("B_despv")->setValue(1);  // the page's top in view
  type(QStringLiteral("footer 2"));
  ASSERT_EQ(window->view().current_page(), 2);
  QWidget* sheet = child<QWidget>("Hoja");
  const QRectF shown = window->view().marked_area().translated(sheet->pos());
  const QRectF frame(QPointF(0, 0), QSizeF(sheet->parentWidget()->size()));
  EXPECT_TRUE(frame.contains(shown)) << "the footer at the page's foot is in view";
  EXPECT_GT(child<QScrollBar>("B_despv")->value(), 1);
}

TEST_F(FindTest, EveryMatchOnThePageIsMarkedTheCurrentOneMoreStrongly) {
  type(QStringLiteral("nd"));  // "Ñandú and ñandú" holds it three times
  ASSERT_EQ(window->view().current_page(), 7);
  const std::vector<QRectF> all = window->view().all_marked_areas();
  ASSERT_EQ(all.size(), 3u);
  const QRectF current = window->view().marked_area();
  EXPECT_EQ(std::count(all.begin(), all.end(), current), 1);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i].intersects(all[i - 1]));
  // On the screen the current mark is the stronger one: more of its
  // colour's green is taken away.
  QWidget* sheet = child<QWidget>("Hoja");
  const QImage shot = sheet->grab().toImage();
  auto green = [&](const QRectF& r) {
    const QRect d = r.toAlignedRect() & shot.rect();
    double sum = 0;
    for (int y = d.top(); y <= d.bottom(); ++y)
      for (int x = d.left(); x <= d.right(); ++x) sum += qGreen(shot.pixel(x, y));
    return sum / std::max(1, d.width() * d.height());
  };
  for (const QRectF& r : all) {
    if (r == current) continue;
    EXPECT_LT(green(current), green(r));
    EXPECT_LT(green(r), 250) << "the others are marked too";
  }
  // Turning the page keeps the query's marks on the page shown; a page
  // without a match shows none.
  enter();
  EXPECT_EQ(window->view().current_page(), 7);
  EXPECT_EQ(window->view().all_marked_areas().size(), 3u);
  EXPECT_NE(window->view().marked_area(), current) << "the next one is the current one now";
  QTest::keyClick(window, Qt::Key_PageDown);
  EXPECT_TRUE(window->view().all_marked_areas().empty());
  type(QStringLiteral("order"));
  EXPECT_EQ(window->view().all_marked_areas().size(), 1u);
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_TRUE(window->view().all_marked_areas().empty());
}

TEST_F(FindTest, AZoomStepKeepsTheMatchInView) {
  QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);  // full size
  type(QStringLiteral("footer 2"));
  ASSERT_EQ(window->view().current_page(), 2);
  QWidget* sheet = child<QWidget>("Hoja");
  const QRectF frame(QPointF(0, 0), QSizeF(sheet->parentWidget()->size()));
  for (const Qt::Key k : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus}) {
    QTest::keyClick(window, k, Qt::ControlModifier);
    SCOPED_TRACE(window->view().zoom_divisor());
    ASSERT_FALSE(window->view().marked_area().isEmpty());
    EXPECT_TRUE(frame.contains(window->view().marked_area().translated(sheet->pos())));
  }
}

TEST_F(FindTest, AReportReadAgainIsSearchedAfresh) {
  type(QStringLiteral("order"));
  ASSERT_EQ(bar->total(), kPages);
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(3))));
  window->PVW_openfile();
  EXPECT_TRUE(window->view().marked_area().isEmpty());
  enter();
  finish_counting();
  EXPECT_EQ(bar->total(), 0);
  bar->field()->selectAll();
  QTest::keyClicks(bar->field(), QStringLiteral("page"));
  finish_counting();
  EXPECT_EQ(bar->total(), 3);
}

TEST_F(FindTest, ANewQueryStartsFromThePageShownAndReopeningMovesNothing) {
  type(QStringLiteral("footer 9"));
  ASSERT_EQ(window->view().current_page(), 9);
  // The user turns to page 1 with the bar open, and types over the query.
  QTest::mouseClick(child<QPushButton>("B_first"), Qt::LeftButton);
  ASSERT_EQ(window->view().current_page(), 1);
  bar->field()->selectAll();
  QTest::keyClicks(bar->field(), QStringLiteral("order"));
  finish_counting();
  EXPECT_EQ(window->view().current_page(), 1) << "from the page shown, not from the last match";
  EXPECT_EQ(count_label(), of(1, kPages));
  // Typed on, the query stays at its match on the page shown.
  enter();
  ASSERT_EQ(window->view().current_page(), 2);
  QTest::keyClicks(bar->field(), QStringLiteral(" 2"));
  finish_counting();
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(count_label(), of(1, 1));
  // Closed, the page turned, and opened again: the old query waits
  // selected, and nothing moves until the user asks.
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  window->view().go_to_page(4);
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->view().current_page(), 4);
  EXPECT_EQ(bar->field()->selectedText(), QStringLiteral("order 2"));
  EXPECT_TRUE(window->view().marked_area().isEmpty());
  EXPECT_TRUE(count_label().isEmpty()) << "no count until the next search";
  struct Step { bool back; int page; };
  window->view().go_to_page(4);
  for (const Step s : {Step{false, 2}, Step{true, 2}}) {
    // "order 2" is only on page 2: forwards from page 4 it goes round.
    enter(s.back);
    EXPECT_EQ(window->view().current_page(), s.page);
  }
}

TEST_F(FindTest, AQueryTypedOnFromOneThatMatchedNothingIsAnsweredAtOnce) {
  type(QStringLiteral("zebra"));
  ASSERT_EQ(count_label(), of(0, 0));
  struct Case { const char* keys; bool at_once; };
  const Case cases[] = {{"s", true}, {" herd", true}};
  for (const Case c : cases) {
    SCOPED_TRACE(c.keys);
    QTest::keyClicks(bar->field(), QString::fromUtf8(c.keys));
    // No event has run since the key: the count is there already.
    EXPECT_FALSE(bar->counting());
    EXPECT_EQ(count_label(), of(0, 0));
    EXPECT_FALSE(bar->current());
  }
  // A shorter query is searched again, and so is the same query once the
  // report has changed.
  QTest::keyClick(bar->field(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(bar->field(), QStringLiteral("page"));
  finish_counting();
  EXPECT_EQ(bar->total(), kPages);
  dialogs.file_answers.push_back(accept_file(
      write_file(QStringLiteral("Z.VRN"), "SETPAGE(80,60,VERTICAL)\r\nPRINT(a zebra herd)\r\n")));
  window->PVW_openfile();
  type(QStringLiteral("zebras"));
  EXPECT_EQ(bar->total(), 0);
  type(QStringLiteral("zebra"));
  EXPECT_EQ(bar->total(), 1);
  QTest::keyClicks(bar->field(), QStringLiteral(" herd"));
  finish_counting();
  EXPECT_EQ(bar->total(), 1);
}

}  // namespace
}  // namespace vurna::test
