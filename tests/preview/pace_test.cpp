// The window driven as a person drives it: the pointer and the keys go
// through the window system's queue to whatever lies under the pointer or
// holds the focus, with a person's pauses between them.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <functional>

#include "preview/find_bar.h"
#include "preview/sheet_widget.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

constexpr int kPause = 600;  // ms between a person's moves

class PaceTest : public PreviewTest {
 protected:
  void open_pages(int n) {
    open_window();
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(n))));
    window->PVW_openfile();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  QWindow* screen_window() const { return window->windowHandle(); }
  // A point of w, in the window's coordinates (its centre by default).
  QPoint in_window(QWidget* w, QPoint at = QPoint(-1, -1)) const {
    return w->mapTo(window.data(), at.x() < 0 ? w->rect().center() : at);
  }
  void point_at(QPoint p) {
    QTest::mouseMove(screen_window(), p);
    QTest::qWait(kPause);
  }
  void click_at(QPoint p) {
    QTest::mouseClick(screen_window(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::qWait(kPause);
  }
  // A quick tap: the key is let go within a few tens of milliseconds.
  void tap(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyPress(screen_window(), k, mods);
    QTest::qWait(30);
    QTest::keyRelease(screen_window(), k, mods);
    QTest::qWait(kPause);
  }
  QWidget* named(const char* name) const { return child<QWidget>(name); }
  QScrollBar* vbar() const { return child<QScrollBar>("B_despv"); }
};

TEST_F(PaceTest, AHintNeverTakesAClickMeantForTheControlBelowIt) {
  open_pages(5);
  struct Case {
    const char* hover;  // the button whose hint shows
    const char* below;  // the control the hint hangs over
    int page;           // the page after the click, from page 3
    bool zooms;         // the click toggles the zoom
  };
  const Case cases[] = {
      {"B_first", "B_up", 2, false},
      {"B_up", "b_down", 4, false},
      {"b_down", "B_last", 5, false},
      {"b_open", "Hoja", 3, true},
  };
  auto* hint = child<HintBox>("b_info");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    window->view().go_to_page(3);
    const bool zoomed = window->view().zoomed_in();
    point_at(in_window(named(c.hover)));
    ASSERT_TRUE(hint->isVisible());
    ASSERT_EQ(hint->tag(), QLatin1String(c.hover));
    // Click where the hint covers the control below.
    QWidget* below = named(c.below);
    const QRect hint_rect(hint->mapTo(window.data(), QPoint(0, 0)), hint->size());
    const QRect below_rect(below->mapTo(window.data(), QPoint(0, 0)), below->size());
    const QRect covered = hint_rect & below_rect;
    ASSERT_FALSE(covered.isEmpty()) << "the hint hangs over " << c.below;
    click_at(covered.center());
    EXPECT_EQ(window->view().current_page(), c.page);
    EXPECT_EQ(window->view().zoomed_in(), c.zooms ? !zoomed : zoomed);
    if (c.zooms) window->view().toggle_zoom();
  }
}

TEST_F(PaceTest, SpaceOnAButtonWithTheFocusPressesItOnce) {
  open_pages(5);
  window->open_find();
  FindBar* bar = window->find_bar();
  QTest::keyClicks(bar->field(), QStringLiteral("page"));
  for (int i = 0; i < 1000 && bar->counting(); ++i) QTest::qWait(5);
  ASSERT_EQ(bar->total(), 5);
  auto* count = bar->findChild<QLabel*>(QStringLiteral("find_count"));
  auto* match_case = bar->findChild<QAbstractButton*>(QStringLiteral("find_case"));
  struct Case {
    const char* name;
    QWidget* button;
    std::function<bool()> pressed_once;
  };
  const Case cases[] = {
      {"next page", named("b_down"), [&] { return window->view().current_page() == 2; }},
      {"next match", bar->findChild<QWidget*>(QStringLiteral("find_next")),
       [&] { return count->text() == QStringLiteral("2 of 5"); }},
      {"match case", match_case, [&] { return match_case->isChecked(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->view().first_page();
    bar->search(QStringLiteral("page"), false);
    for (int i = 0; i < 1000 && bar->counting(); ++i) QTest::qWait(5);
    c.button->setFocus(Qt::TabFocusReason);  // reached by Tab
    ASSERT_TRUE(c.button->hasFocus());
    tap(Qt::Key_Space);
    EXPECT_TRUE(c.pressed_once());
  }
}

TEST_F(PaceTest, AClickOnAPageButtonLeavesSpaceScrollingTheSheet) {
  open_pages(5);
  QTest::keyClick(screen_window(), Qt::Key_0, Qt::ControlModifier);  // full size: room to scroll
  ASSERT_GT(vbar()->maximum(), 3);
  QWidget* sheet = named("Hoja");
  ASSERT_TRUE(sheet->hasFocus());
  for (const char* button : {"b_down", "B_first", "B_last", "B_up"}) {
    SCOPED_TRACE(button);
    const int page = window->view().current_page();
    click_at(in_window(named(button)));
    EXPECT_NE(window->view().current_page(), page) << "the click turned the page";
    EXPECT_TRUE(sheet->hasFocus()) << "the focus stays on the sheet";
    const int turned = window->view().current_page();
    vbar()->setValue(1);
    tap(Qt::Key_Space);
    EXPECT_EQ(window->view().current_page(), turned) << "Space scrolls, it does not press the button";
    EXPECT_GT(vbar()->value(), 1);
  }
}

TEST_F(PaceTest, AfterAConversationThePageShownIsThePageTheKeysTurnFrom) {
  open_window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // A conversation fills the window; the user turns pages while it runs.
  window->PVW_inierror();
  int32_t n = 0;
  window->PVW_command(++n, "SETPAGE(80,60,VERTICAL)");
  for (int p = 1; p <= 8; ++p) {
    window->PVW_command(++n, "PRINT(Page " + std::to_string(p) + ")");
    if (p < 8) window->PVW_command(++n, "PAGE");
    if (p >= 2 && p <= 5) click_at(in_window(named("b_down")));
  }
  ASSERT_EQ(window->view().current_page(), 5);
  // The close: the sheet sized and page 1 drawn.
  window->PVW_sizepage();
  window->PVW_printpag(1);
  QTest::qWait(kPause);
  auto* label = child<QLineEdit>("B_pag");
  EXPECT_EQ(label->text(), QStringLiteral("  Page 1/8"));
  EXPECT_EQ(window->view().current_page(), 1);
  tap(Qt::Key_PageDown);
  EXPECT_EQ(label->text(), QStringLiteral("  Page 2/8"));
  tap(Qt::Key_PageUp);
  EXPECT_EQ(label->text(), QStringLiteral("  Page 1/8"));
  click_at(in_window(named("b_down")));
  EXPECT_EQ(label->text(), QStringLiteral("  Page 2/8"));
}

}  // namespace
}  // namespace vurna::test
