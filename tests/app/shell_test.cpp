// The main window, its menu and About box, and the window list.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <unistd.h>

#include "app/f_about.h"
#include "preview/logo.h"
#include "preview/screen_metrics.h"
#include "app/window_list.h"
#include "preview/f_print.h"
#include "tests/support/app_harness.h"

using namespace vurna;
using namespace vurna::test;

using Shell = ServerFixture;

// In server mode the main window starts minimised, with no preview window, no conversation window
// and no command file.
TEST_F(Shell, ServerModeStartsMinimisedWithNoWindow) {
  EXPECT_TRUE(main_->isMinimized());
  EXPECT_EQ(main_->windowTitle(), "VURNA 1.0");
  EXPECT_EQ(windows().window_count(), 0);
  EXPECT_EQ(main_->intake().conversation_window(), 0);
  EXPECT_EQ(main_->start_arguments().command_path, "");
  EXPECT_FALSE(main_->start_arguments().delete_after);
  EXPECT_FALSE(main_->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Equal minimum and maximum sizes mean the main window cannot be resized.
  EXPECT_EQ(main_->minimumSize(), main_->maximumSize());  // cannot be resized
}

TEST_F(Shell, FileMenuHoldsNewWindowAboutCloseWithSeparators) {
  const QList<QAction*> menus = main_->menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), "&File");
  QStringList items;
  for (QAction* a : menus[0]->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
  // Separators are written as "-" so the whole menu can be compared as one list.
  EXPECT_EQ(items, (QStringList{"&New Window", "-", "&About", "-", "&Close"}));
  EXPECT_EQ(menus[0]->menu()->objectName(), "m_vrn");
}

TEST_F(Shell, ThreeLogosStandAtTheirPlacesOnLightGrey) {
  const auto pictures = main_->findChildren<LogoPicture*>();
  ASSERT_EQ(pictures.size(), 3);
  // Each logo's place and size are given in twips and turned into pixels by twips_rect.
  const std::vector<QRect> want = {twips_rect(360, 120, 495, 495), twips_rect(840, 120, 615, 615),
                                   twips_rect(1320, 120, 615, 615)};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pictures[static_cast<qsizetype>(i)]->geometry(), want[i]);
    const QImage img = pictures[static_cast<qsizetype>(i)]->grab().toImage();
    // The corner pixel must show the background and the centre pixel must not, which proves each
    // logo is drawn.
    EXPECT_EQ(QColor(img.pixel(0, 0)), kLogoBackground);
    EXPECT_NE(QColor(img.pixel(img.width() / 2, img.height() / 2)), kLogoBackground);
  }
}

TEST_F(Shell, NewWindowIsShownAndNumbered) {
  main_->m_new()->trigger();
  main_->m_new()->trigger();
  ASSERT_EQ(windows().window_count(), 2);
  EXPECT_TRUE(window(2)->isVisible());
  EXPECT_EQ(window(2)->windowTitle(), "(2) VURNA 1.0");
  EXPECT_EQ(window(2)->tag(), "2");
  // A new window starts with one page.
  EXPECT_EQ(window(2)->report().page_count(), 1);
}

TEST_F(Shell, ClosingWindowTwoOfFourRenumbersTheOthers) {
  // Four windows are opened, numbered 1 to 4.
  for (int i = 0; i < 4; ++i) main_->m_new_click();
  F_PRINT* third = window(3);
  F_PRINT* fourth = window(4);
  window(2)->close();
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 3; }));
  // The windows after the closed one move up by one, and their tags and titles follow.
  EXPECT_EQ(window(2), third);
  EXPECT_EQ(window(3), fourth);
  EXPECT_EQ(third->tag(), "2");
  EXPECT_EQ(fourth->tag(), "3");
  EXPECT_EQ(third->windowTitle(), "(2) VURNA 1.0");
  EXPECT_EQ(fourth->windowTitle(), "(3) VURNA 1.0");
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  main_->m_new_click();
  // The next new window takes the next free number, 4, leaving no gap.
  EXPECT_EQ(window(4)->windowTitle(), "(4) VURNA 1.0");
}

TEST_F(Shell, ClosingTheLastWindowEmptiesTheListAndTheNextIsOneAgain) {
  main_->m_new_click();
  window(1)->close();
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 0; }));
  main_->m_new_click();
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  EXPECT_EQ(window(1)->tag(), "1");
}

// A window deleted without closing leaves no hole behind it.
TEST_F(Shell, DeletedWindowIsTakenOutOfTheList) {
  for (int i = 0; i < 3; ++i) main_->m_new_click();
  F_PRINT* last = window(3);
  // The window is deleted directly, without a close event, and it still leaves the list.
  delete window(1);
  EXPECT_EQ(windows().window_count(), 2);
  EXPECT_EQ(window(2), last);
  EXPECT_EQ(last->windowTitle(), "(2) VURNA 1.0");
}

TEST_F(Shell, WindowLookupFindsWindowsByNumber) {
  main_->m_new_click();
  const WindowLookup& lookup = windows();
  EXPECT_EQ(lookup.window_by_number(1), window(1));
  // Window numbers start at 1; 0 and numbers past the end give nullptr.
  EXPECT_EQ(lookup.window_by_number(0), nullptr);
  EXPECT_EQ(lookup.window_by_number(2), nullptr);
}

TEST_F(Shell, AboutBoxShowsNameVersionAndOk) {
  main_->m_about()->trigger();
  ASSERT_EQ(dialogs_.dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.dialogs[0].caption, "ABOUT");
  F_about* about = main_->about_box();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->name_label()->text(), "VURNA  1.0");
  EXPECT_EQ(about->ok_button()->text(), "O.K.");
  EXPECT_EQ(about->size(), twips_size(5160, 3075));
  EXPECT_EQ(about->minimumSize(), about->maximumSize());
  EXPECT_FALSE(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  main_->m_about_click();
  // A second click reuses the same About box instead of making a new one.
  EXPECT_EQ(main_->about_box(), about);  // a single instance
}

TEST_F(Shell, AboutBoxIsCentredAndItsOkClosesIt) {
  dialogs_.hold_dialogs = true;
  // With held dialogs, m_about_click runs the box modally and returns only once it is closed. The
  // checks are therefore queued on a zero timer to run inside that modal loop, and clicking O.K.
  // ends it.
  QTimer::singleShot(0, [&] {
    F_about* about = main_->about_box();
    ASSERT_TRUE(wait_until([&] { return about->isVisible(); }));
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    // The box is centred on the primary screen.
    EXPECT_EQ(about->pos(), QPoint((s.width() - about->width()) / 2, (s.height() - about->height()) / 2));
    const QImage img = about->grab().toImage();
    const int y = twips_to_px(1560), y2 = twips_to_px(1580);
    const int x = twips_to_px(2000);
    // The pixel at 1560 twips must be dark and the one at 1580 twips white, which shows the etched
    // rule is drawn.
    EXPECT_LT(qGray(img.pixel(x, y)), 100);  // the etched rule's dark line
    EXPECT_EQ(QColor(img.pixel(x, y2)), QColor(Qt::white));
    about->ok_button()->click();
  });
  main_->m_about_click();
  EXPECT_FALSE(main_->about_box()->isVisible());
}

TEST_F(Shell, MainWindowClosedByTheWindowSystemEndsTheServiceButKeepsWindows) {
  main_->m_new_click();
  // Closing the main window stops the service and removes its socket file. The preview windows
  // stay open, and a new sender cannot connect, ending with its own status.
  main_->close();
  EXPECT_FALSE(main_->server().serving());
  EXPECT_EQ(::access(socket().c_str(), F_OK), -1);
  EXPECT_TRUE(window(1)->isVisible());
  EXPECT_EQ(run_send({"-c", "PAGE"}).exit_code, 69);
}

// Clicking VURNA in the desktop's menu while it serves (as it always does
// with the socket enabled) brings the serving main window up, through the
// service itself; no box, no second server.
TEST_F(Shell, VurnaStartedWhileOneServesBringsItsMainWindowUp) {
  ASSERT_TRUE(main_->isMinimized());
  // A second vurna program is started while this fixture serves.
  const ProcessResult r = run_process(vurna_program(), {}, {}, 20000);
  ASSERT_TRUE(r.finished) << "the second vurna hung";
  EXPECT_EQ(r.exit_code, kExitAlreadyServed);
  // A single stderr line says the service is already served and that the first main window was
  // brought up.
  EXPECT_TRUE(r.err.startsWith("vurna: The conversation service VURNA is already served by another VURNA ("))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.endsWith("); its main window was brought up, and this one ends.\n")) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1);
  // The serving main window comes up from its minimised state, and the service goes on serving.
  EXPECT_TRUE(wait_until([&] { return main_->isVisible() && !main_->isMinimized(); }));
  EXPECT_TRUE(main_->server().serving());
  EXPECT_EQ(run_send({"-c", "PAGE"}).exit_code, 0);
}

// Started from the desktop (stderr is no terminal here), a second server
// says so on stderr and in a message box, and ends with a status of its own.
TEST_F(Shell, SecondServerSaysSoAndEndsWithItsOwnStatus) {
  // A second F_VURNA is made in this process, sharing the recorded dialogs, so its message box can
  // be checked.
  F_VURNA second(test_printer(), dialogs_);
  ::testing::internal::CaptureStderr();
  // Start ends at once because the service is already served, and it does not start serving.
  EXPECT_EQ(second.start(""), F_VURNA::Outcome::Ended);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(second.exit_status(), kExitAlreadyServed);
  EXPECT_FALSE(second.server().serving());
  EXPECT_FALSE(second.isVisible());
  EXPECT_NE(err.find("already served"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.messages[0].text.contains("already served"));
  // Started from the desktop, the message box uses the information icon.
  EXPECT_EQ(dialogs_.messages[0].icon, QMessageBox::Information);
  // The autostart's server mode says it on stderr alone.
  CommandLine autostart;
  autostart.action = CommandLine::Action::Autostart;
  F_VURNA third(test_printer(), dialogs_);
  // Autostart writes only to stderr: the message count stays at one.
  EXPECT_EQ(third.start(autostart), F_VURNA::Outcome::Ended);
  EXPECT_EQ(third.exit_status(), kExitAlreadyServed);
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  // The first still serves.
  EXPECT_EQ(run_send({"-c", "PAGE"}).exit_code, 0);
}
