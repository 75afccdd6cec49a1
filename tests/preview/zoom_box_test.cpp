// The toolbar's zoom box, Ctrl+wheel through the zoom steps and the wheel
// across pages, on a real window with real key, mouse and wheel events.
#include <functional>

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "preview/zoom_box.h"
#include "preview/zoom_steps.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class ZoomBoxTest : public PreviewTest {
 protected:
  void open_pages(int n) {
    open_window();
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(n))));
    window->PVW_openfile();
  }
  ZoomBox* box() const { return child<ZoomBox>("B_zoom"); }
  QString shown() const { return box()->lineEdit()->text(); }
  QWidget* sheet() const { return child<QWidget>("Hoja"); }
  // A click on the sheet, and the wait until it is told as a click (once no
  // second press has made it a double-click).
  void click_sheet() {
    QTest::mouseClick(sheet(), Qt::LeftButton);
    QTest::qWait(QApplication::doubleClickInterval() + 200);
  }
  QScrollBar* vbar() const { return child<QScrollBar>("B_despv"); }
  // Clicks into the box, types text over what it shows and presses Return.
  void type(const QString& text) {
    QTest::mouseClick(box()->lineEdit(), Qt::LeftButton);
    box()->lineEdit()->selectAll();
    // Keys go where the window system sends them: to the focus widget.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == box() || focus == box()->lineEdit());
    QTest::keyClicks(focus, text);
    QTest::keyClick(focus, Qt::Key_Return);
  }
  void wheel(QWidget* target, int angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, mods,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
  }
};

TEST_F(ZoomBoxTest, TheBoxShowsTheZoomOfEveryWayOfZooming) {
  open_pages(2);
  ASSERT_NE(box(), nullptr);
  EXPECT_TRUE(box()->isVisible());
  EXPECT_TRUE(box()->isEditable());
  // It stands right of the page label, on the toolbar row.
  const QRect label = child<QLineEdit>("B_pag")->geometry();
  EXPECT_GT(box()->geometry().left(), label.right());
  EXPECT_EQ(box()->geometry().top(), label.top());
  const double start = window->view().zoom_divisor();
  EXPECT_EQ(shown(), ZoomBox::percent_text(start));
  struct Step {
    const char* name;
    std::function<void()> act;
    QString text;
  };
  const Step steps[] = {
      {"click on the sheet", [&] { click_sheet(); }, QStringLiteral("100%")},
      {"click again", [&] { click_sheet(); }, ZoomBox::percent_text(start)},
      {"Ctrl+plus", [&] { QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier); },
       ZoomBox::percent_text(zoom::step_in(start))},
      {"Ctrl+2", [&] { QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier); }, QStringLiteral("Fit Width")},
      {"Ctrl+3", [&] { QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier); }, QStringLiteral("Fit Page")},
      {"Ctrl+0", [&] { QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier); }, QStringLiteral("100%")},
      {"Ctrl+wheel up", [&] { wheel(sheet(), 120, Qt::ControlModifier); }, QStringLiteral("125%")},
      {"Ctrl+minus", [&] { QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier); }, QStringLiteral("100%")},
      {"Ctrl+minus again", [&] { QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier); }, QStringLiteral("75%")},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(shown(), s.text);
  }
  EXPECT_EQ(ZoomBox::percent_text(1.5), QStringLiteral("66.7%"));
  // A window too narrow for the box leaves it out, and takes it back.
  window->resize(150, window->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(box()->isVisible());
  window->resize(700, window->height());
  QCoreApplication::processEvents();
  EXPECT_TRUE(box()->isVisible());
}

TEST_F(ZoomBoxTest, ATypedPercentageOrAPickedItemSetsTheZoom) {
  open_pages(2);
  struct Case {
    QString typed;
    double divisor;
    QString shown;
  };
  const Case cases[] = {
      {QStringLiteral("150"), 100.0 / 150, QStringLiteral("150%")},
      {QStringLiteral("80 %"), 1.25, QStringLiteral("80%")},
      {QStringLiteral("33.5%"), 100 / 33.5, QStringLiteral("33.5%")},
      {QStringLiteral("5"), zoom::kGreatestDivisor, QStringLiteral("5%")},     // the ends hold
      {QStringLiteral("200%"), zoom::kLeastDivisor, QStringLiteral("200%")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    type(c.typed);
    EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), c.divisor);
    EXPECT_EQ(window->view().zoom_view(), ZoomView::Step);
    EXPECT_EQ(window->view().sheet_rect().width, window->report().paper_width / c.divisor);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_TRUE(box()->refusal().isEmpty());
    EXPECT_TRUE(sheet()->hasFocus()) << "the keys go back to the sheet";
  }
  type(QStringLiteral("fit page"));
  EXPECT_EQ(window->view().zoom_view(), ZoomView::FitPage);
  EXPECT_EQ(shown(), QStringLiteral("Fit Page"));
  // Picked from the list with the mouse.
  box()->showPopup();
  QTest::qWait(1000);
  QAbstractItemView* list = box()->view();
  ASSERT_TRUE(list->isVisible());
  const int fit_width = box()->findText(QStringLiteral("Fit Width"));
  ASSERT_GE(fit_width, 0);
  list->scrollTo(list->model()->index(fit_width, 0));
  const QPoint at = list->visualRect(list->model()->index(fit_width, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::qWait(500);
  EXPECT_EQ(window->view().zoom_view(), ZoomView::FitWidth);
  EXPECT_EQ(shown(), QStringLiteral("Fit Width"));
  // The list offers every step and both fitted views.
  EXPECT_EQ(box()->count(), static_cast<int>(zoom::levels().size()) + 2);
}

TEST_F(ZoomBoxTest, AZoomOutOfRangeIsRefusedWithTheRange) {
  open_pages(1);
  type(QStringLiteral("150"));
  ASSERT_DOUBLE_EQ(window->view().zoom_divisor(), 100.0 / 150);
  for (const QString& bad : {QStringLiteral("300"), QStringLiteral("4.9"), QStringLiteral("0"),
                             QStringLiteral("-50"), QStringLiteral("big"), QStringLiteral("1e400")}) {
    SCOPED_TRACE(bad.toStdString());
    type(bad);
    EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), 100.0 / 150) << "the zoom stays";
    EXPECT_TRUE(box()->refusal().contains(QStringLiteral("from 5% to 200%"))) << box()->refusal().toStdString();
    EXPECT_TRUE(box()->refusal().contains(bad));
    EXPECT_EQ(shown(), bad) << "the text stays to be mended";
    EXPECT_TRUE(box()->refusal_tag()->isVisible());
    EXPECT_EQ(box()->refusal_tag()->text(), QStringLiteral("not 5%-200%"));
    EXPECT_GT(box()->refusal_tag()->x(), box()->geometry().right());
  }
  // Typing again takes the refusal away; a good zoom is taken.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  EXPECT_FALSE(box()->refusal_tag()->isVisible());
  type(QStringLiteral("300"));
  ASSERT_TRUE(box()->refusal_tag()->isVisible());
  // Escape gives the box its zoom back and the keys to the sheet.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(shown(), QStringLiteral("150%"));
  EXPECT_TRUE(sheet()->hasFocus());
  EXPECT_FALSE(box()->refusal_tag()->isVisible());
}

TEST_F(ZoomBoxTest, ControlWheelStepsThroughTheZoomSteps) {
  open_pages(1);
  const double start = window->view().zoom_divisor();
  wheel(sheet(), 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::step_in(start));
  wheel(sheet(), 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::step_in(zoom::step_in(start)));
  wheel(sheet(), -120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::step_in(start));
  wheel(sheet(), -60, Qt::ControlModifier);  // half a notch waits for the other half
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::step_in(start));
  wheel(sheet(), -60, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), start);
  wheel(child<QWidget>("Marco"), -240, Qt::ControlModifier);  // two notches, two steps
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::step_out(zoom::step_out(start)));
  for (int i = 0; i < 20; ++i) wheel(sheet(), 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::kLeastDivisor) << "the largest step holds";
  EXPECT_TRUE(window->view().zoomed_in());
}

TEST_F(ZoomBoxTest, ControlWheelKeepsThePointUnderThePointer) {
  open_pages(1);
  QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);  // full size
  QWidget* inside = sheet()->parentWidget();
  // A point a quarter in from the frame's top-left corner.
  const QPointF at(inside->width() / 4.0, inside->height() / 4.0);
  const QPointF on_sheet = sheet()->mapFrom(inside, at);
  const QPointF share(on_sheet.x() / sheet()->width(), on_sheet.y() / sheet()->height());
  const QPointF pos = sheet()->mapFrom(inside, at);
  QWheelEvent ev(pos, sheet()->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(sheet(), &ev);
  ASSERT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::step_in(1));
  const QPointF after = sheet()->mapFrom(inside, at);
  // The bars move in steps of 400 twips: the point stays within one step.
  const double step = 400 / window->twips_per_pixel();
  EXPECT_NEAR(after.x(), share.x() * sheet()->width(), step);
  EXPECT_NEAR(after.y(), share.y() * sheet()->height(), step);
}

TEST_F(ZoomBoxTest, TheWheelGoesOnToTheNextPageAtAPagesFootAndBack) {
  open_pages(3);
  QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);  // full size: the page is tall
  ASSERT_GT(vbar()->maximum(), 2);
  vbar()->setValue(vbar()->maximum() - 1);
  wheel(sheet(), -120);  // down a step: still page 1
  EXPECT_EQ(window->view().current_page(), 1);
  EXPECT_EQ(vbar()->value(), vbar()->maximum());
  wheel(sheet(), -120);  // at the foot: page 2's top
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(vbar()->value(), vbar()->minimum());
  EXPECT_EQ(window->view().sheet_rect().top, geom::sheet_offset(vbar()->minimum()));
  wheel(sheet(), -120);  // on down page 2
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(vbar()->value(), vbar()->minimum() + 1);
  wheel(sheet(), 120);
  wheel(sheet(), 120);  // at page 2's top: page 1's foot
  EXPECT_EQ(window->view().current_page(), 1);
  EXPECT_EQ(vbar()->value(), vbar()->maximum());
  wheel(child<QWidget>("Marco"), 120);  // over the frame as over the sheet
  EXPECT_EQ(window->view().current_page(), 1);
  EXPECT_EQ(vbar()->value(), vbar()->maximum() - 1);
  // The report's ends stay.
  vbar()->setValue(vbar()->minimum());
  wheel(sheet(), 120);
  EXPECT_EQ(window->view().current_page(), 1);
  QTest::keyClick(window, Qt::Key_End);
  vbar()->setValue(vbar()->maximum());
  wheel(sheet(), -120);
  EXPECT_EQ(window->view().current_page(), 3);
  EXPECT_EQ(vbar()->value(), vbar()->maximum());
  // A page that fits the frame turns at each notch.
  QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
  ASSERT_EQ(vbar()->maximum(), 1);
  wheel(sheet(), 120);
  EXPECT_EQ(window->view().current_page(), 2);
}

}  // namespace
}  // namespace vurna::test
