// The sheet under a person's mouse and keys on a real window: a drag moves
// the sheet and a click still zooms; Shift+drag, a double-click and Ctrl+A
// select texts that Ctrl+C copies; screen readers read the page's text.
// Events go through the window system's queue, with pauses between them.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "preview/sheet_widget.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

constexpr int kMovePause = 1000;  // ms: a person's pause between moves

// An invoice's page: a heading, two rows of label and amount in columns,
// and a phrase made of two texts side by side; then a second page.
std::string invoice_report() {
  return "SETPAGE(80,60,VERTICAL)\r\n"
         "GOTOXY(5,5)\r\nPRINT(INVOICE INV-2024/0017)\r\n"
         "GOTOXY(5,10)\r\nPRINT(Widget A)\r\nGOTOXY(50,10)\r\nPRINT(1234.56)\r\n"
         "GOTOXY(5,13)\r\nPRINT(Total due)\r\nGOTOXY(50,13)\r\nPRINT(2469.12)\r\n"
         "GOTOXY(5,20)\r\nPRINT(Net)\r\nGOTOXY(8,20)\r\nPRINT(30 days)\r\n"
         "PAGE\r\nGOTOXY(5,5)\r\nPRINT(Second page)\r\n";
}

const QString kPageOne = QStringLiteral(
    "INVOICE INV-2024/0017\nWidget A\t1234.56\nTotal due\t2469.12\nNet 30 days");

class SheetTextTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    open_window();
    dialogs.file_answers.push_back(
        accept_file(write_file(QStringLiteral("INVOICE.VRN"), invoice_report())));
    window->PVW_openfile();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QGuiApplication::clipboard()->clear();
  }
  QWindow* screen_window() const { return window->windowHandle(); }
  SheetWidget* sheet() const { return child<SheetWidget>("Hoja"); }
  QScrollBar* vbar() const { return child<QScrollBar>("B_despv"); }
  QScrollBar* hbar() const { return child<QScrollBar>("B_desph"); }
  // A point of the sheet, in the window's coordinates.
  QPoint at(QPointF p) const { return sheet()->mapTo(window.data(), p.toPoint()); }
  // Where a text stands on the sheet.
  QRectF area_of(const QString& text) const {
    for (const SheetText& t : window->view().page_text().texts()) {
      if (t.text == text) return t.area;
    }
    ADD_FAILURE() << "no text " << text.toStdString() << " on the page";
    return {};
  }
  QString clipboard() const { return QGuiApplication::clipboard()->text(); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(screen_window(), k, mods);
    QTest::qWait(kMovePause / 4);
  }
  // Presses at from, moves to `to` in ten steps, and lets go there.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier,
            const std::function<void()>& while_held = {}) {
    QTest::mousePress(screen_window(), Qt::LeftButton, mods, from);
    QTest::qWait(kMovePause);
    for (int i = 1; i <= 10; ++i) {
      QTest::mouseMove(screen_window(), from + (to - from) * i / 10);
      QTest::qWait(40);
    }
    if (while_held) while_held();
    QTest::qWait(kMovePause);
    QTest::mouseRelease(screen_window(), Qt::LeftButton, mods, to);
    // Longer than a click waits to know it is no double-click.
    QTest::qWait(kMovePause);
  }
  void click(QPoint p) {
    QTest::mouseClick(screen_window(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::qWait(kMovePause);
  }
  QAccessibleTextInterface* reader() const {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(sheet());
    return a ? a->textInterface() : nullptr;
  }
};

TEST_F(SheetTextTest, ADragMovesTheSheetAndAClickThatDidNotMoveStillZooms) {
  window->view().toggle_zoom();
  ASSERT_TRUE(window->view().zoomed_in());
  vbar()->setValue(1);
  hbar()->setValue(1);
  ASSERT_GT(vbar()->maximum(), 8);
  ASSERT_GT(hbar()->maximum(), 4);
  const QCursor zoom_pointer = sheet()->cursor();
  const QPoint middle = child<QWidget>("Marco")->geometry().center();
  Qt::CursorShape while_dragging = Qt::ArrowCursor;
  // Dragging up and to the left brings the page's lower right into view.
  drag(middle, middle - QPoint(120, 150), Qt::NoModifier,
       [&] { while_dragging = sheet()->cursor().shape(); });
  const double tpp = window->twips_per_pixel();
  EXPECT_EQ(while_dragging, Qt::ClosedHandCursor);
  EXPECT_EQ(hbar()->value(), 1 + static_cast<int>(std::trunc(120 * tpp / 400)));
  EXPECT_EQ(vbar()->value(), 1 + static_cast<int>(std::trunc(150 * tpp / 400)));
  EXPECT_EQ(window->view().sheet_rect().top, geom::sheet_offset(vbar()->value()));
  EXPECT_TRUE(window->view().zoomed_in()) << "a drag is no click";
  EXPECT_EQ(sheet()->cursor().pixmap().toImage(), zoom_pointer.pixmap().toImage());

  // Dragging back down moves the sheet back.
  drag(middle, middle + QPoint(0, 80));
  EXPECT_EQ(vbar()->value(), 1 + static_cast<int>(std::trunc(150 * tpp / 400)) -
                                 static_cast<int>(std::trunc(80 * tpp / 400)));

  // A press and release on the spot is the zoom toggle's click.
  click(middle);
  EXPECT_FALSE(window->view().zoomed_in());
  click(middle);
  EXPECT_TRUE(window->view().zoomed_in());
}

TEST_F(SheetTextTest, ShiftDragSelectsTheTextsItTouchesAndCtrlCCopiesThem) {
  const bool zoomed = window->view().zoomed_in();
  const QRectF from = area_of(QStringLiteral("Widget A"));
  const QRectF to = area_of(QStringLiteral("2469.12"));
  std::vector<QRectF> shown_while_held;
  drag(at(from.topLeft() - QPointF(4, 2)), at(to.bottomRight() + QPointF(4, 2)),
       Qt::ShiftModifier, [&] { shown_while_held = sheet()->selected_areas(); });
  EXPECT_EQ(shown_while_held.size(), 4U) << "the touched texts show as the rectangle grows";
  EXPECT_EQ(sheet()->selected_areas().size(), 4U);
  EXPECT_EQ(window->view().selected_text(), QStringLiteral("Widget A\t1234.56\nTotal due\t2469.12"));
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard(), QStringLiteral("Widget A\t1234.56\nTotal due\t2469.12\n"));
  EXPECT_EQ(window->view().zoomed_in(), zoomed) << "selecting is no click";
  EXPECT_EQ(vbar()->value(), 1) << "nor a drag that moves the sheet";

  // A plain click ends the selection, and only that; then a click zooms.
  click(at(from.center()));
  EXPECT_TRUE(sheet()->selected_areas().empty());
  EXPECT_EQ(window->view().zoomed_in(), zoomed);
  click(at(from.center()));
  EXPECT_NE(window->view().zoomed_in(), zoomed);
}

TEST_F(SheetTextTest, ADoubleClickSelectsTheWordUnderThePointer) {
  const bool zoomed = window->view().zoomed_in();
  const QRectF heading = area_of(QStringLiteral("INVOICE INV-2024/0017"));
  const QRectF amount = area_of(QStringLiteral("1234.56"));
  struct Case {
    const char* name;
    QPointF where;
    QString word;
  };
  const Case cases[] = {
      {"first word", QPointF(heading.left() + heading.width() * 0.1, heading.center().y()),
       QStringLiteral("INVOICE")},
      {"invoice number", QPointF(heading.left() + heading.width() * 0.8, heading.center().y()),
       QStringLiteral("INV-2024/0017")},
      {"amount", amount.center(), QStringLiteral("1234.56")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::mouseDClick(screen_window(), Qt::LeftButton, Qt::NoModifier, at(c.where));
    QTest::qWait(kMovePause);
    EXPECT_EQ(window->view().zoomed_in(), zoomed) << "a double-click does not zoom";
    ASSERT_EQ(sheet()->selected_areas().size(), 1U);
    EXPECT_TRUE(sheet()->selected_areas().front().contains(c.where));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), c.word);
  }
  // Off the texts a double-click selects nothing.
  QTest::mouseDClick(screen_window(), Qt::LeftButton, Qt::NoModifier,
                     at(QPointF(heading.right() + 40, heading.bottom() + 60)));
  QTest::qWait(kMovePause);
  EXPECT_TRUE(sheet()->selected_areas().empty());
}

TEST_F(SheetTextTest, CtrlASelectsThePageAndEscapeOrTurningThePageEndsIt) {
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(sheet()->selected_areas().size(), 7U);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard(), kPageOne + QLatin1Char('\n')) << "the last row ends with a line feed too";
  key(Qt::Key_Escape);
  EXPECT_TRUE(sheet()->selected_areas().empty());
  QGuiApplication::clipboard()->clear();
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard(), QString()) << "Copy with nothing selected puts nothing there";

  key(Qt::Key_A, Qt::ControlModifier);
  // A zoom keeps the selection, over the texts where they now stand.
  key(Qt::Key_0, Qt::ControlModifier);
  ASSERT_EQ(sheet()->selected_areas().size(), 7U);
  EXPECT_TRUE(sheet()->selected_areas().front().contains(
      area_of(QStringLiteral("INVOICE INV-2024/0017")).center()));
  key(Qt::Key_PageDown);
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_TRUE(sheet()->selected_areas().empty());
  key(Qt::Key_PageUp);
  EXPECT_TRUE(sheet()->selected_areas().empty()) << "the selection went with its page";
}

TEST_F(SheetTextTest, ScreenReadersReadThePageTextAndTheSelection) {
  QAccessibleTextInterface* text = reader();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), kPageOne.size());
  EXPECT_EQ(text->text(0, text->characterCount()), kPageOne);
  EXPECT_EQ(text->selectionCount(), 0);
  const int amount = kPageOne.indexOf(QStringLiteral("1234.56"));
  EXPECT_EQ(text->text(amount, amount + 7), QStringLiteral("1234.56"));
  // Every character has its own place on the screen, one after another
  // across its text, and the character under a point is that one.
  const QRectF amount_area = area_of(QStringLiteral("1234.56"));
  const QRect whole(sheet()->mapToGlobal(amount_area.topLeft().toPoint()), amount_area.size().toSize());
  int last_left = whole.left() - 2;
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const QRect r = text->characterRect(amount + k);
    EXPECT_GT(r.width(), 0);
    EXPECT_LT(r.width(), whole.width() / 3) << "one character, not its whole text";
    EXPECT_GT(r.left(), last_left);
    EXPECT_GE(r.left(), whole.left() - 1);
    EXPECT_LE(r.right(), whole.right() + 1);
    last_left = r.left();
    EXPECT_EQ(text->offsetAtPoint(r.center()), amount + k);
  }

  const QRectF heading = area_of(QStringLiteral("INVOICE INV-2024/0017"));
  QTest::mouseDClick(screen_window(), Qt::LeftButton, Qt::NoModifier,
                     at(QPointF(heading.left() + heading.width() * 0.8, heading.center().y())));
  QTest::qWait(kMovePause);
  ASSERT_EQ(text->selectionCount(), 1);
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(kPageOne.mid(start, end - start), QStringLiteral("INV-2024/0017"));

  key(Qt::Key_PageDown);
  text = reader();
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Second page"));
  EXPECT_EQ(text->selectionCount(), 0);
}

}  // namespace
}  // namespace vurna::test
