// The preview window's controls, menu, layout and load.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "preview/design.h"
#include "preview/screen_metrics.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

using WindowTest = PreviewTest;

// Converts a rectangle in twips to pixels with the window's own twips per pixel.
QRect px(const geom::Rect& r, const F_PRINT& w) { return to_pixels(r, w.twips_per_pixel()); }

TEST_F(WindowTest, ControlsStandAtTheirDesignPlaces) {
  open_window();
  struct Fixed { const char* name; geom::Rect rect; bool visible; };
  // b_info, Pic, ICO_out and ICO_in stand at their places hidden when the window opens; the others
  // are shown.
  const Fixed fixed[] = {
      {"b_open", design::b_open, true},   {"b_save", design::b_save, true},
      {"b_print", design::b_print, true}, {"B_pag", design::B_pag, true},
      {"b_info", design::b_info, false},  {"Pic", design::Pic, false},
      {"ICO_out", design::ICO_out, false}, {"ICO_in", design::ICO_in, false},
  };
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(f.name);
    auto* w = child<QWidget>(f.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), px(f.rect, *window));
    EXPECT_EQ(w->isVisible(), f.visible);
  }
  // These controls are laid out by window size, so only their visibility is checked here.
  for (const char* name : {"Marco", "Hoja", "Sombrav", "Sombrah", "B_despv", "B_desph",
                           "B_first", "B_up", "b_down", "B_last"}) {
    SCOPED_TRACE(name);
    auto* w = child<QWidget>(name);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
  }
  EXPECT_TRUE(child<QLineEdit>("B_pag")->isReadOnly());
  // The page label uses a 9.75-point font.
  EXPECT_EQ(child<QLineEdit>("B_pag")->font().pointSizeF(), 9.75);
  EXPECT_FALSE(child<QPushButton>("b_open")->icon().isNull());
  EXPECT_FALSE(child<QLabel>("ICO_in")->pixmap().isNull());
  EXPECT_FALSE(child<QLabel>("ICO_out")->pixmap().isNull());
}

TEST_F(WindowTest, CaptionMenuAndClosing) {
  open_window();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("VURNA 1.0"));
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(window->windowIcon().isNull());
  auto* menu = child<QMenu>("m_file");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("&File"));
  const QList<QAction*> items = menu->actions();
  // Exactly five items, with the separator fourth, in this order.
  ASSERT_EQ(items.size(), 5);
  const char* names[] = {"m_open", "m_save", "m_print", "m_sep", "m_exit"};
  const char* texts[] = {"&Open File", "&Save File", "&Print", "", "&Exit"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(items[i]->objectName(), QLatin1String(names[i]));
    EXPECT_EQ(items[i]->text(), QLatin1String(texts[i]));
  }
  EXPECT_TRUE(items[3]->isSeparator());
  // Open, Save and Print take the platform's standard key sequences.
  EXPECT_EQ(items[0]->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(items[1]->shortcut(), QKeySequence(QKeySequence::Save));
  EXPECT_EQ(items[2]->shortcut(), QKeySequence(QKeySequence::Print));
}

TEST_F(WindowTest, ExitAndTheCloseBoxUnloadOnce) {
  // Run once closing by the Exit item and once by close(), each with a fresh window.
  for (const bool by_menu : {true, false}) {
    open_window();
    int unloads = 0;
    // unloading carries the window itself and is counted to show it is emitted once.
    QObject::connect(window, &F_PRINT::unloading, [&](F_PRINT* w) {
      EXPECT_EQ(w, window.data());
      ++unloads;
    });
    if (by_menu) {
      child<QAction>("m_exit")->trigger();
    } else {
      window->close();
    }
    window->close();  // a second close does not unload again
    // Pending events are served so the window's deletion on close takes place before the guarded
    // pointer is checked.
    flush_events();
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(window.isNull()) << "the window is deleted once closed";
  }
}

TEST_F(WindowTest, LoadShowsAnEmptyFirstPage) {
  open_window();
  EXPECT_EQ(child<QLineEdit>("B_pag")->text(), QStringLiteral("  Page 1/1"));
  EXPECT_EQ(window->view().current_page(), 1);
  EXPECT_FALSE(window->view().zoomed_in());
  EXPECT_TRUE(window->report_path().isEmpty());
  // The reduced zoom follows the screen's height converted to twips.
  const double screen_h = window->screen()->geometry().height() * window->twips_per_pixel();
  EXPECT_EQ(window->view().zoom_divisor(), geom::screen_zoom(screen_h));
  EXPECT_EQ(window->report().page_width(), 80);
  EXPECT_EQ(window->report().page_height(), 60);
  EXPECT_EQ(window->report().item_count(), 0);
  // The paper size comes from the printer, and the sheet shows it divided by the zoom divisor.
  EXPECT_EQ(window->report().paper_width, printer->page_width_twips());
  EXPECT_EQ(window->report().paper_height, printer->page_height_twips());
  const geom::Rect sheet = window->view().sheet_rect();
  EXPECT_DOUBLE_EQ(sheet.width, printer->page_width_twips() / window->view().zoom_divisor());
  EXPECT_DOUBLE_EQ(sheet.height, printer->page_height_twips() / window->view().zoom_divisor());
  // The sheet starts 200 twips in from the frame's top left corner.
  EXPECT_EQ(sheet.left, 200);
  EXPECT_EQ(sheet.top, 200);
  // Opening with no report path runs no file dialog and no other dialog.
  EXPECT_EQ(dialogs.file_dialogs.size(), 0u);
  EXPECT_EQ(dialogs.dialogs_run, 0);
}

TEST_F(WindowTest, LoadReadsTheCommandLineReportWithItsErrorsNumberedAsWindowOne) {
  // Three pages and then the unknown command FOO, which the read reports in an error dialog.
  command_path = write_file(QStringLiteral("JOB1.VRN"),
                            pages_report(3) + "FOO\r\n").toStdString();
  QString caption;
  dialogs.on_dialog = [&](QDialog& d) { caption = d.windowTitle(); };
  // The window is opened as number 1, which is why the error dialog's caption starts "(1)".
  open_window(1);
  EXPECT_EQ(window->report_path(), QString::fromStdString(command_path));
  EXPECT_EQ(window->report().page_count(), 3);
  EXPECT_EQ(caption, QStringLiteral("(1) ERROR"));
  EXPECT_EQ(child<QLineEdit>("B_pag")->text(), QStringLiteral("  Page 1/3"));
}

TEST_F(WindowTest, LayoutFollowsTheWindowSize) {
  open_window();
  const double tpp = window->twips_per_pixel();
  struct Case { double W, H; };
  // Sizes down to a little above the smallest window (which keeps every
  // control whole; the rule below that size is checked in geometry_test).
  for (const Case c : {Case{7440, 5940}, Case{12000, 9000}, Case{4000, 3600}, Case{3700, 3400}}) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    // The client area is the window less its non-client width and height, rounded to pixels.
    const int client_w = to_pixels(c.W - geom::kNonClientWidth, tpp);
    const int client_h = to_pixels(c.H - geom::kNonClientHeight, tpp);
    // The menu bar's height is added, since resize covers it and the client area lies below it.
    window->resize(client_w, client_h + window->menuBar()->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->centralWidget()->size(), QSize(client_w, client_h));
    const geom::WindowLayout l = geom::layout_window(client_w * tpp + geom::kNonClientWidth,
                                                     client_h * tpp + geom::kNonClientHeight);
    EXPECT_EQ(window->view().frame_rect(), l.frame);
    EXPECT_EQ(child<QWidget>("Marco")->geometry(), px(l.frame, *window));
    EXPECT_EQ(child<QWidget>("B_first")->geometry(), px(l.b_first, *window));
    EXPECT_EQ(child<QWidget>("B_up")->geometry(), px(l.b_up, *window));
    EXPECT_EQ(child<QWidget>("b_down")->geometry(), px(l.b_down, *window));
    EXPECT_EQ(child<QWidget>("B_last")->geometry(), px(l.b_last, *window));
    EXPECT_EQ(child<QWidget>("B_desph")->geometry(), px(l.hbar, *window));
    // The vertical bar is shown only when the layout leaves it some height.
    EXPECT_EQ(child<QWidget>("B_despv")->isVisible(), l.vbar.height > 0);
    if (l.vbar.height > 0) {
      EXPECT_EQ(child<QWidget>("B_despv")->geometry(), px(l.vbar, *window));
    }
    // The scroll ranges follow the frame.
    const geom::ScrollSetting s = geom::set_scrolling(window->view().sheet_rect(), l.frame, 0, 0);
    EXPECT_EQ(child<QScrollBar>("B_despv")->maximum(), s.v_max);
    EXPECT_EQ(child<QScrollBar>("B_desph")->maximum(), s.h_max);
    EXPECT_EQ(child<QScrollBar>("B_despv")->minimum(), 1);
  }
}

}  // namespace
}  // namespace vurna::test
