// The window as a person uses it: real key, pointer and wheel events sent
// where the window system sends them (keys to the widget with the focus),
// with pauses between the steps as a person takes them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QWheelEvent>

#include "preview/find_bar.h"
#include "preview/thumbnail_panel.h"
#include "preview/zoom_box.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

// Waiting this long lets timers, repaints and the event queue settle between steps.
constexpr int kPersonsPause = 1000;  // a person's pause between two steps, in ms

// Fixture whose keys go to the focus widget and whose wheel events travel as spontaneous ones.
class PacedTest : public PreviewTest {
 protected:
  // Writes the text as R.VRN, queues an accepted file answer, opens it, and waits as a person
  // would.
  void open_report(const std::string& text) {
    open_window();
    dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("R.VRN"), text)));
    window->PVW_openfile();
    QTest::qWait(kPersonsPause);
  }
  // A key as the window system gives it: to the widget with the focus.
  void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // With no focus widget, the key goes to the window.
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : window.data(), k, mods);
  }
  void wheel(QWidget* target, int notches) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    // 120 units of angle delta make one notch; positive notches turn the wheel up.
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the window system's: what the widget leaves goes on to its parents.
    QSpontaneKeyEvent::setSpontaneous(&ev);
    // notify delivers the event to the target, and as a spontaneous event whatever the target does
    // not accept goes on to its parents.
    qApp->notify(target, &ev);
  }
  // Tab until w has the focus; false when a whole round never reaches it.
  bool tab_to(QWidget* w) {
    // Forty Tabs is taken as more than one full round of the window's tab stops.
    for (int i = 0; i < 40 && !w->hasFocus(); ++i) press(Qt::Key_Tab);
    return w->hasFocus();
  }
  QWidget* sheet() const { return child<QWidget>("Hoja"); }
  QString label() const { return child<QLineEdit>("B_pag")->text(); }
  // Pixels of the sheet's image that are not white.
  int ink_on_sheet() const {
    const QImage image = window->view().surface().image();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 200;
    return n;
  }
};

TEST_F(PacedTest, FindNextWithTheBarClosedOpensABarThatShows) {
  open_report(pages_report(5));
  FindBar* bar = window->find_bar();
  struct Way { const char* name; std::function<void()> ask; };
  const Way ways[] = {
      {"F3", [&] { press(Qt::Key_F3); }},
      {"Shift+F3", [&] { press(Qt::Key_F3, Qt::ShiftModifier); }},
      {"View > Find Next", [&] { child<QAction>("m_findnext")->trigger(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    window->view().first_page();
    // Each round needs the bar closed and the sheet focused, so the previous round's Escape must
    // have done both.
    ASSERT_FALSE(bar->isVisible());
    ASSERT_TRUE(sheet()->hasFocus());
    way.ask();
    QTest::qWait(kPersonsPause);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), bar->sizeHint().height()) << "a bar a person can see";
    EXPECT_GT(bar->height(), 10);
    const QRect client = window->centralWidget()->rect();
    EXPECT_TRUE(client.contains(bar->geometry()));
    // The horizontal scroll bar ends above the bar, so the frame shrank instead of being covered.
    EXPECT_LE(child<QWidget>("B_desph")->geometry().bottom(), bar->y()) << "the frame makes room";
    EXPECT_TRUE(bar->field()->hasFocus());
    // The person types a query and finds it, then goes back to the sheet,
    // whose keys work again.
    bar->field()->selectAll();
    QTest::keyClicks(bar->field(), QStringLiteral("Page 3"));
    press(Qt::Key_Return);
    QTest::qWait(kPersonsPause);
    EXPECT_EQ(window->view().current_page(), 3);
    press(Qt::Key_Escape);
    QTest::qWait(kPersonsPause);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(sheet()->hasFocus());
    press(Qt::Key_End);
    // End and PageUp reaching the sheet show that the focus really returned there.
    EXPECT_EQ(window->view().current_page(), 5) << "End reaches the sheet";
    press(Qt::Key_PageUp);
    EXPECT_EQ(window->view().current_page(), 4);
  }
}

TEST_F(PacedTest, EnterAndSpacePressTheButtonThatHasTheFocus) {
  open_report(pages_report(6));
  struct Case { const char* name; Qt::Key key; const char* button; int page; };
  const Case cases[] = {
      {"Enter on next", Qt::Key_Return, "b_down", 2},
      {"keypad Enter on next", Qt::Key_Enter, "b_down", 3},
      {"Space on next", Qt::Key_Space, "b_down", 4},
      {"Enter on previous", Qt::Key_Return, "B_up", 3},
      {"Enter on last", Qt::Key_Return, "B_last", 6},
      {"Enter on first", Qt::Key_Return, "B_first", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = child<QPushButton>(c.button);
    // Pages carry over between cases: next goes 1 to 2, 3 and 4, previous goes to 3, then last to
    // 6 and first to 1.
    ASSERT_TRUE(tab_to(button));
    QTest::qWait(kPersonsPause / 4);
    press(c.key);
    QTest::qWait(kPersonsPause / 4);
    EXPECT_EQ(window->view().current_page(), c.page) << "pressed once";
    // Pressing the button leaves the focus on it.
    EXPECT_TRUE(button->hasFocus());
  }
}

TEST_F(PacedTest, TheThumbnailWheelScrollsThePanelOnly) {
  open_report(pages_report(40));
  press(Qt::Key_F9);
  QTest::qWait(kPersonsPause);
  ThumbnailPanel* panel = window->thumbnails();
  ASSERT_TRUE(panel->isVisible());
  window->view().go_to_page(5);
  QScrollBar* bar = panel->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  struct Turn { const char* name; int notches; int position; };
  // A position of -1 stands for the bar's maximum. The notches are sent in three bursts of a third
  // each: 66 up, then 133 down.
  const Turn turns[] = {{"up to the top and on", 200, 0}, {"down to the foot and on", -400, -1}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.name);
    for (int i = 0; i < 3; ++i) {  // three bursts, pausing between them
      for (int k = 0; k < std::abs(t.notches) / 3; ++k)
        wheel(panel->viewport(), t.notches > 0 ? 1 : -1);
      QTest::qWait(kPersonsPause / 2);
    }
    EXPECT_EQ(bar->value(), t.position < 0 ? bar->maximum() : t.position);
    EXPECT_EQ(window->view().current_page(), 5) << "the page shown stays";
    // The wheel over the panel's own scroll bar must not turn the page either.
    wheel(bar, t.notches > 0 ? 1 : -1);  // over the panel's own scroll bar
    EXPECT_EQ(window->view().current_page(), 5);
  }
}

TEST_F(PacedTest, TheZoomBoxIsATabStopWithAKeyAndKeepsItsPlace) {
  // 12000 pages gives the widest label, "Page 12000/12000", which must not push the zoom box.
  open_report(pages_report(12000));
  auto* box = child<ZoomBox>("B_zoom");
  const QRect place = box->geometry();
  // Paging to the widest label and back moves nothing.
  for (Qt::Key k : {Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
    press(k);
    QTest::qWait(kPersonsPause / 2);
    EXPECT_EQ(box->geometry(), place) << qPrintable(label());
  }
  EXPECT_EQ(label(), QStringLiteral("  Page 12000/12000"));
  EXPECT_GT(box->x(), child<QWidget>("B_pag")->geometry().right());
  // Ctrl+L: the box with its text selected; a percentage and Enter zoom,
  // and the keys go back to the sheet.
  press(Qt::Key_L, Qt::ControlModifier);
  QTest::qWait(kPersonsPause);
  ASSERT_TRUE(box->hasFocus());
  // Ctrl+L selects the box's whole text, so typing replaces it.
  EXPECT_EQ(box->lineEdit()->selectedText(), box->currentText());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("150"));
  press(Qt::Key_Return);
  QTest::qWait(kPersonsPause);
  // 150 percent gives a divisor of 1/1.5; after Enter the focus goes back to the sheet.
  EXPECT_DOUBLE_EQ(window->view().zoom_divisor(), 1 / 1.5);
  EXPECT_TRUE(sheet()->hasFocus());
  // Tab reaches it too.
  EXPECT_TRUE(tab_to(box));
  // Escape in the box also hands the focus back to the sheet.
  press(Qt::Key_Escape);
  EXPECT_TRUE(sheet()->hasFocus());
}

TEST_F(PacedTest, CopyKeepsTheInvoicesColumnsAndEndsWithALineFeed) {
  // The example invoice; its copied rows keep columns as tab-separated fields.
  QFile invoice(QStringLiteral(VURNA_EXAMPLES_DIR "/invoice.VRN"));
  ASSERT_TRUE(invoice.open(QIODevice::ReadOnly));
  open_report(invoice.readAll().toStdString());
  QGuiApplication::clipboard()->clear();
  press(Qt::Key_A, Qt::ControlModifier);
  QTest::qWait(kPersonsPause);
  press(Qt::Key_C, Qt::ControlModifier);
  QTest::qWait(kPersonsPause);
  const QString copied = QGuiApplication::clipboard()->text();
  const QStringList rows = copied.split(QLatin1Char('\n'));
  for (const char* row : {"Hillside Dental Practice\tInvoice no.\t2026-0417", "Subtotal\t990.50 EUR", "VAT 20 %\t198.10 EUR",
                          "Total due\t1,188.60 EUR", "A-1040\tCopy paper A4, 80 g, box of 5 reams\t12\t24.90\t298.80"}) {
    EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << "\n" << qPrintable(copied);
  }
  // The copy ends with exactly one line feed, not a blank line.
  EXPECT_TRUE(copied.endsWith(QLatin1Char('\n'))) << "the last row ends too";
  EXPECT_FALSE(copied.endsWith(QStringLiteral("\n\n")));
}

TEST_F(PacedTest, PageButtonGlyphsShowInADarkTheme) {
  // The palette is saved so it can be restored at the end.
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
  dark.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
  QApplication::setPalette(dark);
  open_report(pages_report(3));
  for (const char* name : {"B_first", "B_up", "b_down", "B_last"}) {
    SCOPED_TRACE(name);
    auto* button = child<QPushButton>(name);
    // The glyph's square in the button's middle: light on the dark button,
    // as the button's text would be.
    QRect glyph(QPoint(0, 0), button->iconSize());
    // The glyph's square is the button's icon size, centred in the button.
    glyph.moveCenter(button->rect().center());
    const QImage shot = button->grab(glyph).toImage();
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) light += qGray(shot.pixel(x, y)) > 0x90;
    EXPECT_GE(light, 6) << "the mark stands out";
  }
  QApplication::setPalette(before);
}

// Commands as a client sends them, while its conversation is open.
TEST_F(PacedTest, ArrivedPagesShowWhileTheReportArrives) {
  open_window();
  // In receiving mode the page label carries " receiving" until set_receiving(false).
  window->set_receiving(true);
  int32_t n = 0;
  window->PVW_command(++n, "SETPAGE(210,297,VERTICAL)");
  // 600 pages, each with a large "Page n"; PAGE separates pages, so none follows the last.
  for (int p = 1; p <= 600; ++p) {
    window->PVW_command(++n, "GOTOXY(20,20)");
    window->PVW_command(++n, "SETFONTSIZE(40)");
    window->PVW_command(++n, "PRINT(Page " + std::to_string(p) + ")");
    if (p < 600) window->PVW_command(++n, "PAGE");
  }
  QTest::qWait(kPersonsPause);
  press(Qt::Key_End);
  QTest::qWait(kPersonsPause);
  EXPECT_EQ(label(), QStringLiteral("  Page 600/600 receiving"));
  // More than 50 ink pixels distinguishes a drawn page from a blank one.
  EXPECT_GT(ink_on_sheet(), 50) << "page 600 is drawn, not a blank sheet";
  press(Qt::Key_PageUp);
  QTest::qWait(kPersonsPause);
  EXPECT_EQ(label(), QStringLiteral("  Page 599/600 receiving"));
  EXPECT_GT(ink_on_sheet(), 50);
  window->set_receiving(false);
  // Ending the reception drops the suffix at once, without a wait.
  EXPECT_EQ(label(), QStringLiteral("  Page 599/600"));
}

TEST_F(PacedTest, ControlHomeAndEndGoToTheTopAndTheFootOfTheReport) {
  open_report(pages_report(5));
  press(Qt::Key_0, Qt::ControlModifier);  // full size: the sheet is taller than the frame
  QScrollBar* bar = child<QScrollBar>("B_despv");
  ASSERT_GT(bar->maximum(), 2);
  window->view().go_to_page(3);
  // Value 2 is partway down page 3, neither its top nor its foot.
  bar->setValue(2);
  QTest::qWait(kPersonsPause);
  press(Qt::Key_End, Qt::ControlModifier);
  QTest::qWait(kPersonsPause);
  EXPECT_EQ(window->view().current_page(), 5);
  // Ctrl+End goes to the last page and scrolls to its foot.
  EXPECT_EQ(bar->value(), bar->maximum()) << "the last page's foot";
  press(Qt::Key_Home, Qt::ControlModifier);
  QTest::qWait(kPersonsPause);
  EXPECT_EQ(window->view().current_page(), 1);
  // Ctrl+Home goes to the first page, at its top.
  EXPECT_EQ(bar->value(), 1) << "the first page's top";
}

TEST_F(PacedTest, CopyIsGreyedWhileNothingIsSelectedAndTheSheetCopiesItsPage) {
  open_report(pages_report(2));
  auto* copy = child<QAction>("m_copy");
  // Copy is disabled until Ctrl+A selects, and disabled again after Escape.
  EXPECT_FALSE(copy->isEnabled());
  press(Qt::Key_A, Qt::ControlModifier);
  QTest::qWait(kPersonsPause / 2);
  EXPECT_TRUE(copy->isEnabled());
  press(Qt::Key_Escape);
  QTest::qWait(kPersonsPause / 2);
  EXPECT_FALSE(copy->isEnabled());
  // The sheet's context menu, picked after a pause.
  QGuiApplication::clipboard()->clear();
  QString offered;
  // The timer is started before the menu event is sent, so it can act on the popup while it is
  // open. It records each entry's text and enabled flag, highlights m_copypage and presses Return.
  // With no popup it does nothing.
  QTimer::singleShot(kPersonsPause, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) {
      offered += a->text() + QLatin1Char(a->isEnabled() ? '+' : '-') + QLatin1Char(';');
      if (a->objectName() == QLatin1String("m_copypage")) menu->setActiveAction(a);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  const QPoint at = sheet()->rect().center();
  QContextMenuEvent ev(QContextMenuEvent::Mouse, at, sheet()->mapToGlobal(at));
  QCoreApplication::sendEvent(sheet(), &ev);
  QTest::qWait(kPersonsPause / 2);
  // Each entry is recorded as text, '+' or '-' for enabled, and ';'. Copy is disabled because
  // nothing is selected.
  EXPECT_EQ(offered, QStringLiteral("&Copy-;Copy &page as text+;Select &All+;"));
  // Copy page puts page 1's text on the clipboard, ending with a line feed.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Page 1\n"));
}

TEST_F(PacedTest, SaveOffersTheReportsFileInTheFolderUsedLast) {
  open_report(pages_report(2));
  press(Qt::Key_S, Qt::ControlModifier);
  QTest::qWait(kPersonsPause);
  ASSERT_FALSE(dialogs.file_dialogs.empty());
  const ShownFileDialog& shown = dialogs.file_dialogs.back();
  EXPECT_TRUE(shown.save);
  // The file name offered is the opened report's, and the folder is the fixture's path, where
  // open_report wrote it.
  EXPECT_EQ(shown.settings.file_name, QStringLiteral("R.VRN"));
  EXPECT_EQ(QDir(shown.settings.directory), QDir(path(QString())));
}

}  // namespace
}  // namespace vurna::test
