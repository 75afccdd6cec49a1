// The window's status line after a print: where the job went, that it was
// cancelled on the progress box, or nothing when the dialog was cancelled.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QProgressDialog>
#include <QTimer>

#include "preview/print_status.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

// status() treats a missing or hidden line as empty, so "no status" and "status hidden" read the
// same.
class PrintStatusTest : public PreviewTest {
 protected:
  QString status() const {
    const QLabel* line = print_status_line(*window);
    return line != nullptr && line->isVisible() ? line->text() : QString();
  }
  void load_pages(int n) {
    const QString file = write_file(QStringLiteral("pages.VRN"), pages_report(n));
    // The accepting answer is queued before PVW_openfile, so the file dialog takes it.
    dialogs.file_answers.push_back(accept_file(file));
    window->PVW_openfile();
    ASSERT_EQ(window->report().page_count(), n);
  }
};

TEST_F(PrintStatusTest, EachEndOfAPrintIsToldOrSilentAsItShouldBe) {
  open_window();
  load_pages(3);
  const QString pdf = path(QStringLiteral("printed.pdf"));
  // messages counts the message boxes shown through the dialogs. written says whether the PDF
  // exists afterwards.
  const struct {
    const char* name;
    DialogOutcome answer;
    bool cancel_on_progress;
    QString status;
    int messages;
    bool written;
  } cases[] = {
      {"printed", {DialogOutcome::Accepted, {}}, false, "Printed to " + pdf, 0, true},
      {"cancelled in the dialog", {DialogOutcome::Cancelled, {}}, false, "", 0, false},
      {"cancelled on the progress box", {DialogOutcome::Accepted, {}}, true,
       "Printing cancelled: nothing was printed", 0, false},
      {"refused", {DialogOutcome::Failed, "No printer is installed"}, false, "", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(pdf);
    dialogs.messages.clear();
    // Every case starts with "from before" on the line. A case that expects an empty status
    // therefore proves the print cleared the line.
    show_print_status(*window, QStringLiteral("from before"));
    // This answer decides how the print dialog ends for this case.
    dialogs.printer_answer = c.answer;
    bool box_seen = false;
    if (c.cancel_on_progress) {
      // Runs at the first page's progress, the first time events are served.
      QTimer::singleShot(0, window, [&] {
        auto* box = window->findChild<QProgressDialog*>();
        box_seen = box != nullptr;
        if (box) box->cancel();
      });
    }
    // The print is started through the menu action named "m_print".
    child<QAction>("m_print")->trigger();
    EXPECT_EQ(box_seen, c.cancel_on_progress);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(dialogs.messages.size(), static_cast<size_t>(c.messages));
    EXPECT_EQ(QFileInfo::exists(pdf), c.written);
    // The progress box must be gone after every kind of end, not only after a finished print.
    EXPECT_EQ(window->findChild<QProgressDialog*>(), nullptr) << "the box outlives the print";
  }
}

TEST_F(PrintStatusTest, TheLineStaysUntilTheNextCommand) {
  open_window();
  load_pages(2);
  dialogs.printer_answer = {DialogOutcome::Accepted, {}};
  window->print_report();
  EXPECT_TRUE(status().startsWith(QStringLiteral("Printed to ")));
  window->view().next_page();
  // Turning the page leaves the status line in place.
  EXPECT_TRUE(status().startsWith(QStringLiteral("Printed to "))) << "paging is no command";
  dialogs.file_answers.push_back(cancel_file());
  // Opening a file counts as a command and clears the line, even when the open is cancelled.
  window->PVW_openfile();
  EXPECT_EQ(status(), QString());
}

TEST_F(PrintStatusTest, ALongQueueOrPathLeavesEveryMenuClickable) {
  open_window();
  window->resize(640, 480);
  const QString queue = QStringLiteral("Accounting-Laser-Second-Floor-East");
  // The request id carries the queue name as its prefix. A status naming both the queue and the id
  // would therefore contain the queue twice.
  const PrintRun::Outcome sent{PrintRun::End::Done, {DialogOutcome::Accepted, {}}, false,
                               {queue.toStdString(), queue.toStdString() + "-29", {}}};
  const PrintRun::Outcome filed{
      PrintRun::End::Done, {DialogOutcome::Accepted, {}}, false,
      {{}, {}, "/home/ann/Documents/Accounting/Quarterly reports/2026/December/closing-run.pdf"}};
  for (const PrintRun::Outcome& printed : {sent, filed}) {
    const QString text = print_status_text(printed);
    SCOPED_TRACE(text.toStdString());
    EXPECT_LE(text.count(queue), 1) << "the queue is named once";
    show_print_status(*window, text);
    // The wait gives the menu bar time to lay itself out before the line's geometry is checked.
    QTest::qWait(200);
    QMenuBar* bar = window->menuBar();
    const QLabel* line = print_status_line(*window);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->toolTip(), text);
    // The line must fit inside the bar and cover no visible menu title. The full text stays
    // reachable through the tooltip.
    EXPECT_LE(line->geometry().right(), bar->width());
    for (QAction* menu : bar->actions()) {
      if (!menu->isVisible()) continue;
      EXPECT_FALSE(line->geometry().intersects(bar->actionGeometry(menu)))
          << menu->text().toStdString() << " is covered";
    }
    // A click on File opens it.
    QAction* file = bar->actions().front();
    // File is the bar's first action. The click lands on the centre of its title.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QTest::qWait(200);
    ASSERT_NE(file->menu(), nullptr);
    EXPECT_TRUE(file->menu()->isVisible()) << "a click on File did not open it";
    file->menu()->close();
    QTest::qWait(100);
  }
}

TEST(PrintStatusText, QueueAndIdOrTheFile) {
  PrintRun::Outcome sent{PrintRun::End::Done, {DialogOutcome::Accepted, {}}, false,
                         {"office", "office-12", {}}};
  EXPECT_EQ(print_status_text(sent), QStringLiteral("Sent: request id is office-12"));
  PrintRun::Outcome filed{PrintRun::End::Done, {DialogOutcome::Accepted, {}}, false,
                          {{}, {}, "/home/ann/out.pdf"}};
  EXPECT_EQ(print_status_text(filed), QStringLiteral("Printed to /home/ann/out.pdf"));
  // An outcome with no queue, no id and no file gives an empty status.
  PrintRun::Outcome none{PrintRun::End::Done, {DialogOutcome::Accepted, {}}, false, {}};
  EXPECT_EQ(print_status_text(none), QString());
}

}  // namespace
}  // namespace vurna::test
