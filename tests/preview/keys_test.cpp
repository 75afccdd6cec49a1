// The window's keys on a real window: go to page, zoom steps and fitted
// views, scrolling, Space across pages, closing; and the double-click.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "preview/zoom_steps.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

// Fixture for driving a real window by its keys; the accessors find the controls by object name.
class KeysTest : public PreviewTest {
 protected:
  // Queues an accepted file answer before calling the open command, so the open dialog returns
  // P.VRN holding n pages.
  void open_pages(int n) {
    open_window();
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(n))));
    window->PVW_openfile();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The key goes to the window itself, not to whichever widget holds the focus.
    QTest::keyClick(window, k, mods);
  }
  QLineEdit* label() const { return child<QLineEdit>("B_pag"); }
  QScrollBar* vbar() const { return child<QScrollBar>("B_despv"); }
  QScrollBar* hbar() const { return child<QScrollBar>("B_desph"); }
  QWidget* sheet() const { return child<QWidget>("Hoja"); }
  // The sheet's parent: the frame the sheet sits in and is centred within.
  QWidget* inside() const { return sheet()->parentWidget(); }
};

TEST_F(KeysTest, GoToPageTakesOnlyAPageThatExists) {
  open_pages(60);
  // says: what the label says beside the number while it is typed.
  struct Case { const char* name; const char* typed; Qt::Key end; int page; const char* says; };
  // Each round starts on page 20, so a rejected entry must leave page 20. "not 1-60" shows while
  // the typed text is no page, and an empty field still shows "of 60".
  const Case cases[] = {
      {"a page", "51", Qt::Key_Return, 51, "of 60"},
      {"keypad Enter", "7", Qt::Key_Enter, 7, "of 60"},
      {"blanks around", " 12 ", Qt::Key_Return, 12, "of 60"},
      {"the last page", "60", Qt::Key_Return, 60, "of 60"},
      {"beyond the last", "61", Qt::Key_Return, 20, "not 1-60"},
      {"zero", "0", Qt::Key_Return, 20, "not 1-60"},
      {"negative", "-3", Qt::Key_Return, 20, "not 1-60"},
      {"not a number", "abc", Qt::Key_Return, 20, "not 1-60"},
      {"number and letters", "3x", Qt::Key_Return, 20, "not 1-60"},
      {"nothing", "", Qt::Key_Return, 20, "of 60"},
      {"Escape", "5", Qt::Key_Escape, 20, "of 60"},
  };
  // Each case runs twice: with the field opened by a click on the label, and with Ctrl+G.
  for (const bool by_click : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (by_click ? " (click)" : " (Ctrl+G)"));
      window->view().go_to_page(20);
      if (by_click) {
        QTest::mouseClick(label(), Qt::LeftButton);
      } else {
        key(Qt::Key_G, Qt::ControlModifier);
      }
      ASSERT_TRUE(window->page_entry_open());
      EXPECT_FALSE(label()->isReadOnly());
      EXPECT_EQ(label()->text(), QStringLiteral("20"));
      EXPECT_TRUE(label()->hasSelectedText());
      // The field opens with "20" selected. Ctrl+A and Backspace clear it, so the typed text
      // stands alone.
      QTest::keyClick(label(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(label(), Qt::Key_Backspace);
      QTest::keyClicks(label(), QString::fromUtf8(c.typed));
      auto* count = child<QLabel>("B_pag_count");
      ASSERT_NE(count, nullptr);
      EXPECT_TRUE(count->isVisible());
      EXPECT_EQ(count->text(), QLatin1String(c.says));
      // The right text margin must be at least as wide as the count label, so typed digits don't
      // run under it.
      EXPECT_GE(label()->textMargins().right(), count->width()) << "the typing stays clear of it";
      QTest::keyClick(label(), c.end);
      EXPECT_FALSE(count->isVisible());
      EXPECT_FALSE(window->page_entry_open());
      EXPECT_EQ(window->view().current_page(), c.page);
      EXPECT_TRUE(label()->isReadOnly());
      // Once closed, the field goes back to its read-only form, with two leading spaces.
      EXPECT_EQ(label()->text(), QStringLiteral("  Page %1/60").arg(c.page));
    }
  }
}

TEST_F(KeysTest, LeavingThePageFieldChangesNothing) {
  open_pages(5);
  window->view().go_to_page(2);
  key(Qt::Key_G, Qt::ControlModifier);
  QTest::keyClicks(label(), QStringLiteral("4"));
  // Moving the focus away without Enter must cancel the entry: the page stays 2 and the label
  // returns.
  child<QPushButton>("B_last")->setFocus();  // focus moves away without Enter
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->page_entry_open());
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(label()->text(), QStringLiteral("  Page 2/5"));
}

TEST_F(KeysTest, ZoomKeysStepThroughTheLevels) {
  open_pages(1);
  // The expected divisors come from zoom::step_in and step_out, so the test holds whatever table
  // of levels they use.
  const double start = window->view().zoom_divisor();
  struct Step { const char* name; Qt::Key key; double divisor; bool zoomed_in; };
  // zoomed_in is true when the divisor is at most 1. Ctrl+= acts as Ctrl+plus, Ctrl+0 sets divisor
  // 1, and Ctrl+minus from step_in(1) comes back to 1.
  const Step steps[] = {
      {"in", Qt::Key_Plus, zoom::step_in(start), zoom::step_in(start) <= 1},
      {"in again", Qt::Key_Equal, zoom::step_in(zoom::step_in(start)),
       zoom::step_in(zoom::step_in(start)) <= 1},
      {"full size", Qt::Key_0, 1, true},
      {"in beyond full size", Qt::Key_Plus, zoom::step_in(1), true},
      {"out", Qt::Key_Minus, 1, true},
      {"out below full size", Qt::Key_Minus, zoom::step_out(1), false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    key(s.key, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), s.divisor);
    EXPECT_EQ(window->view().zoomed_in(), s.zoomed_in);
    // The sheet's width is the paper width divided by the divisor: divisor 2 shows half the width.
    EXPECT_EQ(window->view().sheet_rect().width, window->report().paper_width / s.divisor);
  }
  // The levels end somewhere: many presses stay at the ends.
  for (int i = 0; i < 30; ++i) key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::kGreatestDivisor);
  for (int i = 0; i < 30; ++i) key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), zoom::kLeastDivisor);
}

// Only the zoom functions are tested here; no window is opened.
TEST_F(KeysTest, ZoomLevelsGoBothWaysFromAnyDivisor) {
  struct Case { const char* name; double from; bool level; };
  for (const Case c : {Case{"a level", 2, true}, Case{"between levels", 3.5, false},
                       Case{"full size", 1, true}, Case{"the smallest", zoom::kGreatestDivisor, true}}) {
    SCOPED_TRACE(c.name);
    const double in = zoom::step_in(c.from), out = zoom::step_out(c.from);
    EXPECT_LE(in, c.from);
    EXPECT_GE(out, c.from);
    // The step must change the divisor, except at the end it would go past.
    if (c.from > zoom::kLeastDivisor) {
      EXPECT_LT(in, c.from);
    }
    if (c.from < zoom::kGreatestDivisor) {
      EXPECT_GT(out, c.from);
    }
    // From a level, one step in and one step out return to it. From 3.5, which lies between
    // levels, stepping out and back in lands on the same level as step_in(3.5).
    if (c.level) {
      EXPECT_DOUBLE_EQ(zoom::step_out(in), c.from) << "one step in and out comes back";
    } else {
      EXPECT_DOUBLE_EQ(zoom::step_in(out), in) << "the neighbouring levels";
    }
  }
}

TEST_F(KeysTest, FittedViewsFillTheFrameWithTheSheetCentred) {
  open_pages(2);
  window->resize(1200, 900);  // a large window
  QCoreApplication::processEvents();
  const QSize frame = inside()->size();
  struct Case { const char* name; Qt::Key key; bool width_fills; };
  for (const Case c : {Case{"fit width", Qt::Key_2, true}, Case{"fit page", Qt::Key_3, false}}) {
    SCOPED_TRACE(c.name);
    key(c.key, Qt::ControlModifier);
    const QRect s = sheet()->geometry();
    // QRect::right() is left + width - 1, hence the -1. The two margins may differ by 6 pixels of
    // rounding.
    const int left_room = s.left(), right_room = frame.width() - s.right() - 1;
    EXPECT_NEAR(left_room, right_room, 6) << "centred across";
    EXPECT_LE(s.width(), frame.width());
    if (c.width_fills) {
      // 40 pixels of slack allow for a scroll bar and margins.
      EXPECT_GE(s.width(), frame.width() - 40);
    } else {
      EXPECT_LE(s.height(), frame.height());
      EXPECT_NEAR(s.top(), frame.height() - s.bottom() - 1, 6) << "centred down";
      // A fitted page fills the frame in width or in height, whichever is tighter.
      const bool fills_one = s.width() >= frame.width() - 40 || s.height() >= frame.height() - 40;
      EXPECT_TRUE(fills_one);
    }
    // The view follows the window's size.
    const int before = s.width();
    // Shrinking the window must shrink a fitted sheet. The size is restored so the next case
    // measures against the same frame.
    window->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_LT(sheet()->width(), before);
    window->resize(1200, 900);
    QCoreApplication::processEvents();
  }
  // A report on paper of another shape is fitted afresh.
  key(Qt::Key_3, Qt::ControlModifier);
  const QSize portrait = sheet()->size();
  // A landscape report (297 by 210, HORIZONTAL) is opened while fit page is active.
  dialogs.file_answers.push_back(accept_file(
      write_file(QStringLiteral("L.VRN"), "SETPAGE(297,210,HORIZONTAL)\r\nPRINT(wide)\r\n")));
  window->PVW_openfile();
  // The new sheet must be wider than tall, still inside the frame, and sized differently from the
  // portrait one.
  EXPECT_GT(sheet()->width(), sheet()->height());
  EXPECT_LE(sheet()->width(), frame.width());
  EXPECT_NE(sheet()->size(), portrait);
  // The click toggle's views keep the sheet at its home place.
  window->view().toggle_zoom();
  EXPECT_EQ(window->view().zoom_view(), ZoomView::Toggle);
  // The toggle view places the sheet's left edge at 200, whatever the fitted view had centred.
  EXPECT_EQ(window->view().sheet_rect().left, 200);
}

TEST_F(KeysTest, ArrowsScrollTheSheetAndLeaveTheFocusAlone) {
  open_pages(1);
  // Full size in a 300x300 window gives both bars room to move.
  key(Qt::Key_0, Qt::ControlModifier);
  window->resize(300, 300);
  QCoreApplication::processEvents();
  ASSERT_GT(vbar()->maximum(), 2);
  ASSERT_GT(hbar()->maximum(), 2);
  // Both bars start at 1. The last Left stays at 1, which shows that 1 is the least value the
  // arrows reach.
  vbar()->setValue(1);
  hbar()->setValue(1);
  auto* first = child<QPushButton>("B_first");
  first->setFocus();
  struct Step { Qt::Key key; int v, h; };
  const Step steps[] = {{Qt::Key_Down, 2, 1}, {Qt::Key_Down, 3, 1}, {Qt::Key_Right, 3, 2},
                        {Qt::Key_Up, 2, 2},   {Qt::Key_Left, 2, 1}, {Qt::Key_Left, 2, 1}};
  for (const Step& s : steps) {
    key(s.key);
    EXPECT_EQ(vbar()->value(), s.v);
    EXPECT_EQ(hbar()->value(), s.h);
    // The arrows scroll without taking the focus from the button.
    EXPECT_TRUE(first->hasFocus());
  }
  // The sheet's top follows the vertical value of 2: (600 - 400*2) converted from twips to pixels
  // and rounded. At 15 twips per pixel, -200/15 gives -13.
  EXPECT_EQ(sheet()->y(), qRound((600 - 400 * 2) / window->twips_per_pixel()));
}

TEST_F(KeysTest, SpaceScrollsAScreenAndGoesOnToTheNextPage) {
  open_pages(3);
  key(Qt::Key_0, Qt::ControlModifier);
  const int max = vbar()->maximum();
  ASSERT_GT(max, 2);
  int presses = 0;
  // The loop is capped at 100 presses so a Space that never turns the page cannot hang the test.
  while (window->view().current_page() == 1 && presses < 100) {
    const int before = vbar()->value();
    key(Qt::Key_Space);
    ++presses;
    if (window->view().current_page() == 1) {
      EXPECT_GT(vbar()->value(), before);
    }
  }
  EXPECT_EQ(window->view().current_page(), 2);
  // Going forward, the next page starts at its top (value 1).
  EXPECT_EQ(vbar()->value(), 1) << "the next page from its top";
  EXPECT_GT(presses, 1);
  key(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(window->view().current_page(), 1);
  // Shift+Space going back lands at the previous page's foot, the bar's maximum.
  EXPECT_EQ(vbar()->value(), max) << "the previous page at its foot";
  // Without room to scroll, Space turns the page at once.
  key(Qt::Key_3, Qt::ControlModifier);  // the whole page in view
  // With the whole page in view, the bar's maximum is 1, so there is nothing to scroll.
  ASSERT_EQ(vbar()->maximum(), 1);
  window->view().first_page();
  key(Qt::Key_Space);
  EXPECT_EQ(window->view().current_page(), 2);
  key(Qt::Key_Space);
  key(Qt::Key_Space);
  // Two more Spaces from page 2 go to page 3, then stay on the last page.
  EXPECT_EQ(window->view().current_page(), 3) << "the last page stays";
}

TEST_F(KeysTest, ButtonsTakeTheFocusByTabOnlyAndSpacePressesThem) {
  open_pages(3);
  for (const char* name : {"B_first", "B_up", "b_down", "B_last", "b_open", "b_save", "b_print"}) {
    SCOPED_TRACE(name);
    // With TabFocus, a click does not take the focus, so keys keep going to the sheet.
    EXPECT_EQ(child<QPushButton>(name)->focusPolicy(), Qt::TabFocus);
  }
  auto* down = child<QPushButton>("b_down");
  down->setFocus(Qt::TabFocusReason);
  QTest::keyClick(down, Qt::Key_Space);
  EXPECT_EQ(window->view().current_page(), 2);
  // Space pressed the button once: one page on, shown from its top.
  EXPECT_EQ(vbar()->value(), 1);
}

TEST_F(KeysTest, ControlWClosesTheWindow) {
  open_pages(1);
  QSignalSpy unloading(window.data(), &F_PRINT::unloading);
  key(Qt::Key_W, Qt::ControlModifier);
  // Ctrl+W must emit unloading exactly once.
  EXPECT_EQ(unloading.count(), 1);
}

// A double-click selects a word (sheet_text_test.cpp); it is no click, so
// it zooms neither in nor in and straight out, however the window system
// orders its events.
TEST_F(KeysTest, ADoubleClickDoesNotZoom) {
  open_pages(1);
  QWidget* s = sheet();
  const QPoint at = s->rect().center();
  // The events a double-click brings, in the orders window systems send them.
  using E = QEvent::Type;
  // The two orders differ in whether a second press arrives before the double-click event.
  const std::vector<std::vector<E>> orders = {
      {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonDblClick, E::MouseButtonRelease},
      {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonPress, E::MouseButtonDblClick,
       E::MouseButtonRelease},
  };
  for (const auto& order : orders) {
    const bool before = window->view().zoomed_in();
    for (const E type : order) {
      // The left button is held on every event except a release.
      const Qt::MouseButtons held = type == E::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent ev(type, QPointF(at), s->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                     Qt::NoModifier);
      QCoreApplication::sendEvent(s, &ev);
    }
    // Longer than the first click waits to be told.
    QTest::qWait(QApplication::doubleClickInterval() + 600);
    EXPECT_EQ(window->view().zoomed_in(), before);
  }
}

// The keys of the KEYS section of vurna(1), as its table's first column
// names them ("Ctrl+plus (Ctrl+=), Ctrl+minus" names three).
QStringList manual_keys() {
  // VURNA_MANUAL_DIR comes from the build definitions.
  QFile page(QStringLiteral(VURNA_MANUAL_DIR "/vurna.1.scd"));
  EXPECT_TRUE(page.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(page.readAll());
  // The slice runs from the KEYS heading to the next "# " heading.
  const qsizetype from = text.indexOf(QStringLiteral("\n# KEYS\n"));
  const qsizetype to = text.indexOf(QStringLiteral("\n# "), from + 1);
  QStringList keys;
  for (const QString& line : text.mid(from, to - from).split(QLatin1Char('\n'))) {
    // Table rows start with "|  ". The rest is split on commas and parentheses, and pieces with
    // spaces are dropped unless they start with "Page ". So "Ctrl+plus (Ctrl+=), Ctrl+minus" gives
    // three keys.
    if (!line.startsWith(QStringLiteral("|  "))) continue;
    for (const QString& k : line.mid(3).split(QRegularExpression(QStringLiteral("[,()]")), Qt::SkipEmptyParts))
      if (!k.trimmed().contains(QLatin1Char(' ')) || k.trimmed().startsWith(QStringLiteral("Page ")))
        keys << k.trimmed();  // not a remark such as "find bar closed"
  }
  return keys;
}

// A key as the manual writes it.
QString manual_name(const QKeySequence& k) {
  // PortableText spellings are renamed to the manual's. A trailing "++" becomes "Ctrl+plus" and
  // "+-" becomes "Ctrl+minus".
  QString s = k.toString(QKeySequence::PortableText);
  s.replace(QStringLiteral("PgDown"), QStringLiteral("Page Down"));
  s.replace(QStringLiteral("PgUp"), QStringLiteral("Page Up"));
  s.replace(QStringLiteral("Esc"), QStringLiteral("Escape"));
  if (s.endsWith(QStringLiteral("++"))) s.replace(s.size() - 1, 1, QStringLiteral("plus"));
  if (s.endsWith(QStringLiteral("+-"))) s.replace(s.size() - 1, 1, QStringLiteral("minus"));
  return s;
}

TEST_F(KeysTest, TheWindowsKeysAreTheManualsKeys) {
  open_pages(2);
  const QStringList manual = manual_keys();
  // More than 20 keys shows that the KEYS section was found and parsed.
  ASSERT_GT(manual.size(), 20);
  QStringList bound;
  // Every command of the menus with keys has one the manual names.
  for (const char* menu : {"m_file", "m_edit", "m_view"}) {
    for (QAction* a : child<QMenu>(menu)->actions()) {
      if (a->shortcuts().isEmpty()) continue;
      QStringList names;
      for (const QKeySequence& k : a->shortcuts()) names << manual_name(k);
      bound << names;
      // It is enough that one of an action's shortcuts appears in the manual.
      const bool named = std::any_of(names.begin(), names.end(),
                                     [&](const QString& n) { return manual.contains(n); });
      EXPECT_TRUE(named) << a->objectName().toStdString() << ": " << names.join(u' ').toStdString();
    }
  }
  // Shortcuts bound on the window itself, outside the menus, count as bound too.
  for (QShortcut* s : window->findChildren<QShortcut*>()) bound << manual_name(s->key());
  // Every key the manual names does something: a command, a window key, or
  // one a control takes itself (the find field's Enter, the focus's Tab).
  bound << QStringLiteral("Enter") << QStringLiteral("Shift+Enter") << QStringLiteral("Tab")
        << QStringLiteral("Shift+Tab");
  // In the other direction, every key the manual lists must be bound somewhere.
  for (const QString& k : manual) EXPECT_TRUE(bound.contains(k)) << k.toStdString();
}

}  // namespace
}  // namespace vurna::test
