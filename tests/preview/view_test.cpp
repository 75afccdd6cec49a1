// Paging, zooming and scrolling on a real window.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "preview/screen_metrics.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

// Fixture for a window whose view is driven by clicks, keys and wheel events, with helpers to read
// the page label, scroll bars and sheet.
class ViewTest : public PreviewTest {
 protected:
  // A window showing a report of n pages.
  void open_pages(int n) {
    open_window();
    // The queued answer accepts the written file when PVW_openfile asks for one, so the window
    // reads a report of n pages.
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(n))));
    window->PVW_openfile();
  }
  QString label() const { return child<QLineEdit>("B_pag")->text(); }
  // The key changes when the sheet's image is drawn again, so comparing it before and after a step
  // tells whether that step redrew.
  qint64 sheet_key() const { return window->view().surface().image().cacheKey(); }
  void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
  // A click on the sheet, and the wait until it is told as a click (once no
  // second press has made it a double-click).
  void click_sheet(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(sheet(), button, Qt::NoModifier, at);
    // Waiting past the double-click interval lets the click be delivered as a single click.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
  }
  QWidget* sheet() const { return child<QWidget>("Hoja"); }
  QScrollBar* vbar() const { return child<QScrollBar>("B_despv"); }
  QScrollBar* hbar() const { return child<QScrollBar>("B_desph"); }
  void wheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    // The event stands at the target's centre and carries angle as its angle delta; it is sent at
    // once, so its effect can be checked on the next line.
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, mods,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &ev);
  }
  bool same_cursor(const QCursor& a, const QCursor& b) const {
    // Cursors are compared by hot spot and pixmap image.
    return a.hotSpot() == b.hotSpot() && a.pixmap().toImage() == b.pixmap().toImage();
  }
};

TEST_F(ViewTest, PageButtonsAndKeys) {
  open_pages(3);
  ASSERT_EQ(label(), QStringLiteral("  Page 1/3"));
  struct Step { const char* button; Qt::Key key; int page; bool redraw; };
  // Each row is tried once as a button and once as its key; PageUp at page 1 and PageDown at page
  // 3 change nothing, while Home and End redraw even on the page already shown.
  const Step steps[] = {
      {"B_up", Qt::Key_PageUp, 1, false},   // at the first page: nothing at all
      {"b_down", Qt::Key_PageDown, 2, true},
      {"b_down", Qt::Key_PageDown, 3, true},
      {"b_down", Qt::Key_PageDown, 3, false},  // at the last page
      {"B_first", Qt::Key_Home, 1, true},
      {"B_first", Qt::Key_Home, 1, true},    // always redrawn
      {"B_last", Qt::Key_End, 3, true},
      {"B_last", Qt::Key_End, 3, true},
      {"B_up", Qt::Key_PageUp, 2, true},
  };
  for (const bool by_key : {false, true}) {
    // Each pass starts from page 1, so both passes see the same steps.
    window->view().first_page();
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << s.button << (by_key ? " key" : " click"));
      const qint64 before = sheet_key();
      if (by_key) {
        QTest::keyClick(window, s.key);
      } else {
        click(s.button);
      }
      EXPECT_EQ(window->view().current_page(), s.page);
      EXPECT_EQ(label(), QStringLiteral("  Page %1/3").arg(s.page));
      EXPECT_EQ(sheet_key() != before, s.redraw);
    }
  }
}

// With no report read the window shows one empty page, and only B_first and B_last redraw it
// there.
TEST_F(ViewTest, OnePageReportRedrawsOnlyForFirstAndLast) {
  open_window();
  for (const char* b : {"B_first", "B_last", "B_up", "b_down"}) {
    const qint64 before = sheet_key();
    click(b);
    EXPECT_EQ(window->view().current_page(), 1);
    const bool redraws = QLatin1String(b) == QLatin1String("B_first") ||
                         QLatin1String(b) == QLatin1String("B_last");
    EXPECT_EQ(sheet_key() != before, redraws) << b;
  }
}

TEST_F(ViewTest, ClickOnTheSheetTogglesTheZoom) {
  open_pages(2);
  window->view().last_page();
  // The reduced divisor and sheet are kept so the second click can be checked to bring them back.
  const double reduced = window->view().zoom_divisor();
  const geom::Rect small = window->view().sheet_rect();
  EXPECT_TRUE(same_cursor(sheet()->cursor(), window->view().zoom_in_pointer()));

  // Click near the bottom right of the page.
  const QPoint at(sheet()->width() * 3 / 4, sheet()->height() * 9 / 10);
  click_sheet(at);
  EXPECT_TRUE(window->view().zoomed_in());
  // A divisor of 1 shows the sheet at full paper size in twips.
  EXPECT_EQ(window->view().zoom_divisor(), 1);
  EXPECT_DOUBLE_EQ(window->view().sheet_rect().width, window->report().paper_width);
  EXPECT_DOUBLE_EQ(window->view().sheet_rect().height, window->report().paper_height);
  EXPECT_TRUE(same_cursor(sheet()->cursor(), window->view().zoom_out_pointer()));
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(label(), QStringLiteral("  Page 2/2"));
  // The clicked point, in report units of the 80 x 60 page.
  EXPECT_NEAR(window->view().click_x(), 1 + 79.0 * 3 / 4, 1.5);
  EXPECT_NEAR(window->view().click_y(), 1 + 59.0 * 9 / 10, 1.5);
  // The bars bring the clicked point into view.
  const geom::ScrollSetting s = geom::set_scrolling(
      window->view().sheet_rect(), window->view().frame_rect(),
      window->view().surface().to_twips_x(window->view().click_x()),
      window->view().surface().to_twips_y(window->view().click_y()));
  EXPECT_EQ(vbar()->maximum(), s.v_max);
  EXPECT_EQ(hbar()->maximum(), s.h_max);
  EXPECT_EQ(vbar()->value(), s.v_pos);
  EXPECT_EQ(hbar()->value(), s.h_pos);
  EXPECT_GT(s.v_pos, 1);
  EXPECT_EQ(window->view().sheet_rect().top, geom::sheet_offset(s.v_pos));
  EXPECT_EQ(window->view().sheet_rect().left, geom::sheet_offset(s.h_pos));
  // The sheet widget stands where the sheet rectangle falls, converted to pixels.
  EXPECT_EQ(sheet()->pos(), QPoint(to_pixels(window->view().sheet_rect().left, window->twips_per_pixel()),
                                   to_pixels(window->view().sheet_rect().top, window->twips_per_pixel())));

  // A second click returns to the reduced view with the plus pointer.
  click_sheet(QPoint(2, 2));
  EXPECT_FALSE(window->view().zoomed_in());
  EXPECT_EQ(window->view().zoom_divisor(), reduced);
  EXPECT_EQ(window->view().sheet_rect().width, small.width);
  EXPECT_TRUE(same_cursor(sheet()->cursor(), window->view().zoom_in_pointer()));
}

TEST_F(ViewTest, RightButtonStoresThePointWithoutZooming) {
  open_pages(1);
  click_sheet(QPoint(sheet()->width() / 2, 4), Qt::RightButton);
  EXPECT_FALSE(window->view().zoomed_in());
  // Halfway across the page gives 1 + 79/2 = 40.5, stored though the right button does not zoom.
  EXPECT_NEAR(window->view().click_x(), 1 + 79.0 / 2, 1.5);
}

TEST_F(ViewTest, ScrollBarsMoveTheSheetAndItsShadows) {
  open_window();
  window->view().toggle_zoom();
  ASSERT_GT(vbar()->maximum(), 2);
  const double tpp = window->twips_per_pixel();
  for (const int v : {2, vbar()->maximum(), 1}) {
    vbar()->setValue(v);
    // Each bar position moves the sheet 400 twips: position 1 puts the top at 200, position 2 at
    // -200.
    EXPECT_EQ(window->view().sheet_rect().top, 600 - 400 * v);
    EXPECT_EQ(sheet()->y(), to_pixels(600 - 400 * v, tpp));
    const geom::Shadows s = geom::place_shadows(window->view().sheet_rect());
    EXPECT_EQ(child<QWidget>("Sombrah")->geometry(), to_pixels(s.sombrah, tpp));
    EXPECT_EQ(child<QWidget>("Sombrav")->geometry(), to_pixels(s.sombrav, tpp));
  }
  // The horizontal bar is tried only when the zoomed sheet is wider than the frame.
  if (hbar()->maximum() > 1) {
    hbar()->setValue(2);
    EXPECT_EQ(window->view().sheet_rect().left, -200);
  }
  EXPECT_FALSE(vbar()->hasTracking()) << "the sheet follows committed positions only";
  EXPECT_EQ(vbar()->singleStep(), 1);
  EXPECT_EQ(vbar()->pageStep(), 1);
}

TEST_F(ViewTest, ResizeScrollsToTheClickedPoint) {
  open_pages(1);
  // A click near the bottom edge zooms in with the clicked point near the page's foot; the bar is
  // then moved to the top.
  click_sheet(QPoint(sheet()->width() / 2, sheet()->height() - 3));
  vbar()->setValue(1);
  ASSERT_EQ(window->view().sheet_rect().top, 200);
  window->resize(window->width() + 30, window->height() + 20);
  QCoreApplication::processEvents();
  // The resize brings the clicked point back into view, which for a point this low is the bar's
  // maximum.
  EXPECT_EQ(vbar()->value(), vbar()->maximum());
  EXPECT_EQ(window->view().sheet_rect().top, geom::sheet_offset(vbar()->value()));
}

TEST_F(ViewTest, WheelMovesOnePositionPerNotch) {
  open_window();
  window->view().toggle_zoom();
  ASSERT_GT(vbar()->maximum(), 3);
  // One notch is 120 units and moves one position: from 1 to 2, then two notches on Marco to 4,
  // then one back on the bar itself to 3.
  wheel(sheet(), QPoint(0, -120));
  EXPECT_EQ(vbar()->value(), 2);
  wheel(child<QWidget>("Marco"), QPoint(0, -240));
  EXPECT_EQ(vbar()->value(), 4);
  wheel(vbar(), QPoint(0, 120));
  EXPECT_EQ(vbar()->value(), 3);
  wheel(sheet(), QPoint(0, -60));  // half a notch waits for the other half
  EXPECT_EQ(vbar()->value(), 3);
  wheel(sheet(), QPoint(0, -60));
  EXPECT_EQ(vbar()->value(), 4);
  EXPECT_EQ(window->view().sheet_rect().top, geom::sheet_offset(4));
  if (hbar()->maximum() > 1) {
    // With Shift held the wheel moves the horizontal bar, leaving the vertical one where it was.
    wheel(sheet(), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(hbar()->value(), 2);
    EXPECT_EQ(vbar()->value(), 4);
  }
}

}  // namespace
}  // namespace vurna::test
