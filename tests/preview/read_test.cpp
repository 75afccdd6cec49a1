// Reading report files into a window, with the event loop running between
// lines: closing, deleting and commanding the window meanwhile.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <QFile>

#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class ReadTest : public PreviewTest {
 protected:
  // Opens a long file into the window and runs act once the read is under
  // way (some lines in).
  void open_long_file_and(const std::function<void()>& act) {
    // A full read of this file gives kLines - 1 items, as OpenDuringAReadStartsNoSecondRead
    // checks.
    const QString file = write_file(QStringLiteral("LONG.VRN"), long_report(kLines));
    dialogs.file_answers.push_back(accept_file(file));
    QTimer poll;
    bool acted = false;
    // An interval-0 timer fires only when the event loop runs, so it runs only from inside the
    // read's pauses. The acted flag keeps act to a single call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // The window is checked first because act may close or delete it. The 100-item threshold
      // makes sure the read is part way through and not just starting.
      if (acted || !window || !window->reading() || window->report().item_count() < 100) return;
      acted = true;
      act();
    });
    poll.start(0);
    // Returns only when the read has finished or been stopped, and the whole of act runs inside
    // this call.
    window->PVW_openfile();
    poll.stop();
    ASSERT_TRUE(acted) << "the read never let the event loop run";
  }
  static constexpr int kLines = 600000;
};

TEST_F(ReadTest, KeepsTheCurrentPageWhenItStillExists) {
  open_window();
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("A.VRN"), pages_report(5))));
  window->PVW_openfile();
  window->view().last_page();
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("B.VRN"), pages_report(7))));
  window->PVW_openfile();
  // B has 7 pages, so page 5 still exists and is kept. The page box shows the new total.
  EXPECT_EQ(window->view().current_page(), 5);
  EXPECT_EQ(child<QLineEdit>("B_pag")->text(), QStringLiteral("  Page 5/7"));
}

TEST_F(ReadTest, AShorterReportShowsItsLastPage) {
  open_window();
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("A.VRN"), pages_report(5))));
  window->PVW_openfile();
  window->view().last_page();
  ASSERT_EQ(window->view().current_page(), 5);
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("B.VRN"), pages_report(2))));
  window->PVW_openfile();
  // Page 5 does not exist in a 2-page report, so the view moves to the last page instead of page
  // 1.
  EXPECT_EQ(window->view().current_page(), 2);
  EXPECT_EQ(child<QLineEdit>("B_pag")->text(), QStringLiteral("  Page 2/2"));
  // The page buttons go on from there.
  window->view().previous_page();
  EXPECT_EQ(window->view().current_page(), 1);
}

TEST_F(ReadTest, EmptyFileGivesAnEmptyPrinterSizedReport) {
  open_window();
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("E.VRN"), "")));
  window->PVW_openfile();
  EXPECT_EQ(window->report().item_count(), 0);
  // Even an empty report has one page, with its size taken from the printer.
  EXPECT_EQ(window->report().page_count(), 1);
  EXPECT_EQ(window->report().page_width(), printer->page_width_twips());
  EXPECT_EQ(dialogs.dialogs_run, 0);
}

TEST_F(ReadTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const QString fifo = path(QStringLiteral("PIPE.VRN"));
  // Opening a FIFO with no writer for reading would block, and /dev/zero never ends. Both must be
  // turned down before any read begins.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  open_window();
  // This one item shows that a refused open leaves the current report untouched.
  window->PVW_command(1, "PRINT(kept)");
  for (const QString& file : {fifo, QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(file.toStdString());
    dialogs.messages.clear();
    dialogs.file_answers.push_back(accept_file(file));
    window->PVW_openfile();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, file + QStringLiteral(": not a regular file"));
    ASSERT_EQ(window->report().item_count(), 1);
    EXPECT_EQ(window->report().item(1).arg1, "kept");
  }
}

TEST_F(ReadTest, ClosingTheWindowDuringAReadStopsIt) {
  open_window();
  int unloads = 0;
  QObject::connect(window, &F_PRINT::unloading, [&] { ++unloads; });
  // Closing can delete the window once posted events run, so the checks below are guarded by
  // whether it still exists.
  open_long_file_and([&] { window->close(); });
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(dialogs.dialogs_run, 0);
  if (window) {
    EXPECT_FALSE(window->reading());
    // Fewer items than a full read gives shows the read stopped when the window closed, rather
    // than finishing first.
    EXPECT_LT(window->report().item_count(), kLines - 1) << "the read stopped early";
  }
  // Runs the deferred delete queued by the close.
  flush_events();
  EXPECT_TRUE(window.isNull());
}

TEST_F(ReadTest, DeletingTheWindowDuringAReadIsSafe) {
  open_window();
  open_long_file_and([&] { delete window.data(); });
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(dialogs.dialogs_run, 0);
  // The busy pointer set for the read must be removed even though the window went away mid-read.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReadTest, DeferredDeletionDuringAReadIsSafe) {
  open_window();
  open_long_file_and([&] {
    window->close();
    // Forces the deferred delete to run inside the read's own event processing, so the window
    // vanishes while the read is still on the stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  flush_events();
  EXPECT_TRUE(window.isNull());
}

TEST_F(ReadTest, OpenDuringAReadStartsNoSecondRead) {
  open_window();
  const QString other = write_file(QStringLiteral("OTHER.VRN"), pages_report(9));
  bool disabled = false;
  open_long_file_and([&] {
    dialogs.file_answers.push_back(accept_file(other));
    // Records whether both Open controls were disabled during the read. Then three separate routes
    // try to open again.
    disabled = !child<QAction>("m_open")->isEnabled() && !child<QPushButton>("b_open")->isEnabled();
    child<QAction>("m_open")->trigger();
    window->PVW_openfile();
    window->PVW_readfile();
  });
  EXPECT_TRUE(disabled);
  // Only the first dialog, the one for LONG.VRN, is recorded. The read that follows is still the
  // full long file.
  EXPECT_EQ(dialogs.file_dialogs.size(), 1u) << "no second Open dialog during the read";
  EXPECT_EQ(window->report().item_count(), kLines - 1);
  EXPECT_TRUE(window->report_path().endsWith(QStringLiteral("LONG.VRN")));
  EXPECT_TRUE(child<QAction>("m_open")->isEnabled());
  EXPECT_TRUE(child<QPushButton>("b_open")->isEnabled());
}

TEST_F(ReadTest, SaveAndPrintWaitForTheEndOfTheRead) {
  open_window();
  bool save_enabled = true, print_enabled = true;
  open_long_file_and([&] {
    save_enabled = child<QAction>("m_save")->isEnabled() || child<QPushButton>("b_save")->isEnabled();
    print_enabled = child<QAction>("m_print")->isEnabled() || child<QPushButton>("b_print")->isEnabled();
    // Both calls must do nothing while reading: neither a Save dialog nor a printer dialog is
    // recorded.
    window->PVW_savefile();
    window->print_report();
  });
  EXPECT_FALSE(save_enabled);
  EXPECT_FALSE(print_enabled);
  EXPECT_EQ(dialogs.file_dialogs.size(), 1u);
  EXPECT_EQ(dialogs.printer_dialogs, 0);
  EXPECT_TRUE(child<QAction>("m_save")->isEnabled());
  EXPECT_TRUE(child<QPushButton>("b_print")->isEnabled());
}

TEST_F(ReadTest, PagingDuringAReadDrawsOnlyPagesThatExist) {
  open_window();
  open_long_file_and([&] {
    window->view().last_page();
    window->view().next_page();
    window->view().toggle_zoom();
    // A page number far past the end must not be drawn, because the page count is still growing.
    window->PVW_printpag(999999);
  });
  const int pages = window->report().page_count();
  EXPECT_LE(window->view().current_page(), pages);
  EXPECT_GE(window->view().current_page(), 1);
}

TEST_F(ReadTest, DroppingAReportFileOpensIt) {
  open_window();
  const QString file = write_file(QStringLiteral("DROP.vrn"), pages_report(4));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file)});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Starts the event unaccepted, so that an accepted result can only come from the window.
  enter.setAccepted(false);
  QCoreApplication::sendEvent(window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  flush_events();
  EXPECT_EQ(window->report_path(), file);
  EXPECT_EQ(window->report().page_count(), 4);

  QMimeData text;
  // A .txt file is refused at drag-enter, while the lower-case .vrn above was taken.
  text.setUrls({QUrl::fromLocalFile(write_file(QStringLiteral("notes.txt"), "x"))});
  QDragEnterEvent other(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  other.setAccepted(false);
  QCoreApplication::sendEvent(window, &other);
  EXPECT_FALSE(other.isAccepted());
}

}  // namespace
}  // namespace vurna::test
