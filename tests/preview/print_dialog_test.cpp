// The window's Print with the real printer dialog, answered as a person
// answers it: after a pause of more than a second, in the dialog itself,
// once into a file chosen in the dialog and once on the private spooler's
// queue (see tests/output/private_cups.sh). The progress box must not stand
// over the dialog meanwhile.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"
#include "preview/print_status.h"
#include "preview/user_dialogs.h"
#include "tests/output/cups_fixture.h"
#include "tests/output/pdf_tools.h"
#include "tests/support/qt_temp_folder.h"

namespace vurna::test {
namespace {

// The answering timer fires after this many milliseconds, while the print dialog runs its own
// event loop inside the key click.
constexpr int kPauseMs = 1500;
// This must match the prefix that the request-id pattern in the queue test expects.
const QString kQueue = QStringLiteral("vurna-test-pdf");

// This answers every window number with nullptr, so the window under test finds no other windows.
class NoWindows : public WindowLookup {
 public:
  F_PRINT* window_by_number(int) const override { return nullptr; }
};

// What the answer found when the pause was over.
struct Seen {
  // It is left empty when no modal widget was active.
  QString modal;             // class of the active modal widget
  bool progress_up = false;  // a progress box was showing
  // It is set only when a print dialog was in front and no progress box was showing, that is, only
  // when act actually ran.
  bool answered = false;
};

// Closes whatever modal window is still up, so that nothing waits for ever.
void close_every_modal() {
  // The loop is bounded to ten rounds, so a widget that refuses to close cannot loop for ever.
  // processEvents lets each close take effect before the next active modal is looked up.
  for (int i = 0; i < 10; ++i) {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    // A progress box is cancelled first and then also rejected, since it is a QDialog as well.
    if (auto* box = qobject_cast<QProgressDialog*>(w)) box->cancel();
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
    QCoreApplication::processEvents();
  }
}

bool progress_box_showing() {
  // Any visible progress box counts, whether modal or not.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return true;
  return false;
}

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The objects are built in dependency order: the printer first, then the dialogs that refer to
    // it, then the context that refers to both. The members are declared in the same order, so
    // they are destroyed in reverse.
    printer_ = std::make_unique<QtPrinterDevice>();
    printer_->use_default_printer();
    dialogs_ = std::make_unique<QtUserDialogs>(*printer_);
    ctx_ = std::make_unique<PreviewContext>(PreviewContext{*printer_, *dialogs_, windows_, {}});
    // The window is held by a QPointer, not owned. TearDown deletes it explicitly.
    window_ = new F_PRINT(*ctx_);
    window_->set_tag(QStringLiteral("1"));
    window_->load();
    window_->show();
    // The tests send key clicks to the window, so it must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    // There are three pages, each with one line. The tests later expect a three-page PDF.
    const char* commands[] = {"SETPAGE(80,60,VERTICAL)", "GOTOXY(10,5)", "PRINT(Page one)",
                              "PAGE", "GOTOXY(10,5)", "PRINT(Page two)", "PAGE", "GOTOXY(10,5)",
                              "PRINT(Page three)"};
    int n = 0;
    for (const char* c : commands) window_->PVW_command(++n, c);
    window_->PVW_printpag(1);
  }

  void TearDown() override {
    // Any dialog a failed test left open is closed before the window is deleted.
    close_every_modal();
    // If the window is already gone, the QPointer holds null, and deleting null does nothing.
    delete window_.data();
    // Objects queued with deleteLater are destroyed now, before the next test builds its own
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Presses Print (or the menu) and answers the dialog after the pause with
  // act, which gets the dialog; anything else that is up then is closed.
  Seen print_answering(const std::function<void(QPrintDialog&)>& act) {
    // seen is captured by reference. The timers are parented to guard, so any timer that has not
    // fired by the time the function returns is destroyed with guard and never touches these
    // locals.
    Seen seen;
    QObject guard;
    // The timer is armed before the key click, because the click does not return until the modal
    // print flow ends. The timer fires inside that nested event loop.
    QTimer::singleShot(kPauseMs, &guard, [&] {
      QWidget* w = QApplication::activeModalWidget();
      seen.modal = w != nullptr ? QString::fromLatin1(w->metaObject()->className()) : QString();
      seen.progress_up = progress_box_showing();
      if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog != nullptr && !seen.progress_up) {
        act(*dialog);
        seen.answered = true;
      }
      close_every_modal();
    });
    // If the first timer found nothing to answer, this closes whatever is still up after 60
    // seconds, so the key click returns.
    QTimer::singleShot(60000, &guard, close_every_modal);  // the bound of a broken flow
    QTest::keyClick(window_, Qt::Key_P, Qt::ControlModifier);
    return seen;
  }

  QString status() const {
    const QLabel* line = print_status_line(*window_);
    // It is empty when the window has no status line or the line is hidden.
    return line != nullptr && line->isVisible() ? line->text() : QString();
  }

  TempFolder dir_;
  std::unique_ptr<QtPrinterDevice> printer_;
  std::unique_ptr<QtUserDialogs> dialogs_;
  NoWindows windows_;
  std::unique_ptr<PreviewContext> ctx_;
  QPointer<F_PRINT> window_;
};

void press_print(QPrintDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  // An ASSERT in a void helper returns from the helper only. The test goes on, and its own checks
  // report the effect.
  ASSERT_NE(buttons, nullptr);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
}

// The printer list's entry that prints into a file, and the file's name.
void choose_file(QPrintDialog& dialog, const QString& file) {
  // In each list, the last entry whose text contains "File" ends up selected.
  for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
    for (int i = 0; i < list->count(); ++i)
      if (list->itemText(i).contains(QStringLiteral("File"))) list->setCurrentIndex(i);
  }
  // The file name goes into the dialog's line edit named "filename".
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  ASSERT_NE(name, nullptr);
  name->setText(file);
}

TEST_F(PrintDialogTest, PrintToAFileChosenInTheDialogAfterAPause) {
  const QString pdf = qt_path(dir_, QStringLiteral("chosen.pdf"));
  const Seen seen = print_answering([&](QPrintDialog& d) {
    choose_file(d, pdf);
    press_print(d);
  });
  EXPECT_EQ(seen.modal, QStringLiteral("QPrintDialog")) << "the dialog is not in front";
  EXPECT_FALSE(seen.progress_up) << "the progress box stands over the dialog";
  EXPECT_TRUE(seen.answered);
  EXPECT_EQ(pdf_pages(pdf).size(), 3u);
  EXPECT_NE(pdf_text(pdf).find("Page two"), std::string::npos);
  EXPECT_EQ(status(), QStringLiteral("Printed to ") + pdf);
  EXPECT_FALSE(progress_box_showing());
}

TEST_F(PrintDialogTest, CancelInTheDialogPrintsNothingAndSaysNothing) {
  // The folder listing taken before the print is compared with the one after Cancel, to show that
  // no file was written.
  const QStringList before = QDir(qt_path(dir_)).entryList(QDir::Files);
  const Seen seen = print_answering([](QPrintDialog& d) {
    auto* buttons = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  EXPECT_EQ(seen.modal, QStringLiteral("QPrintDialog"));
  EXPECT_TRUE(seen.answered);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a box is up after Cancel";
  EXPECT_EQ(status(), QString());
  EXPECT_EQ(QDir(qt_path(dir_)).entryList(QDir::Files), before);
}

TEST_F(PrintDialogTest, PrintOnTheQueueAfterAPauseShowsTheRequestId) {
  const QString cups = qEnvironmentVariable("VURNA_CUPS_DIR");
  // The spooler's folder comes from the environment, which ctest provides.
  if (cups.isEmpty()) GTEST_SKIP() << "VURNA_CUPS_DIR is not set: run this test through ctest";
  // If the spooler could not be started, the file "unavailable" exists and its contents become the
  // reason for skipping.
  QFile reason(cups + "/unavailable");
  if (reason.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "no private spooler: " << reason.readAll().toStdString();
  const QDir spool(cups + "/pdf");
  // Only PDFs that were not in the spool before the print count as this job's output.
  const QStringList before = spool.entryList({"*.pdf"}, QDir::Files);
  QString queue_shown;
  const Seen seen = print_answering([&](QPrintDialog& d) {
    for (QComboBox* list : d.findChildren<QComboBox*>())
      if (list->findText(kQueue) >= 0) queue_shown = list->currentText();
    press_print(d);
  });
  EXPECT_EQ(seen.modal, QStringLiteral("QPrintDialog")) << "the dialog is not in front";
  EXPECT_FALSE(seen.progress_up) << "the progress box stands over the dialog";
  EXPECT_EQ(queue_shown, kQueue);
  const QRegularExpression said("^Sent: request id is vurna-test-pdf-\\d+$");
  EXPECT_TRUE(said.match(status()).hasMatch()) << status().toStdString();
  // The queue writes the job as a PDF.
  QString made;
  QElapsedTimer clock;
  clock.start();
  // Polls every 200 ms for up to 60 seconds. A new PDF is accepted only once lpstat -o prints
  // nothing, so no job is still pending and the file is complete.
  while (made.isEmpty() && clock.elapsed() < 60000) {
    for (const QString& f : spool.entryList({"*.pdf"}, QDir::Files))
      if (!before.contains(f) && run_program("lpstat", {"-o"}).out.empty()) made = spool.filePath(f);
    QThread::msleep(200);
  }
  ASSERT_FALSE(made.isEmpty()) << "the queue wrote nothing";
  EXPECT_EQ(pdf_pages(made).size(), 3u);
}

TEST_F(PrintDialogTest, PrintSaysThatThePrintServerDoesNotAnswer) {
  SilentPrintServer silent(qt_path(dir_, QStringLiteral("cups.sock")));
  ASSERT_TRUE(silent.ok());
  // The current server is saved so it can be put back after the key click.
  const std::string was = cupsServer();
  // The temporary 8-bit string lives until the end of the call, which is as long as cupsSetServer
  // needs it.
  cupsSetServer(silent.socket().toLocal8Bit().constData());
  QString said, title;
  bool dialog_shown = false;
  QObject guard;
  QTimer::singleShot(kPauseMs, &guard, [&] {
    QWidget* w = QApplication::activeModalWidget();
    dialog_shown = qobject_cast<QPrintDialog*>(w) != nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      said = box->text();
      title = box->windowTitle();
    }
    close_every_modal();
  });
  QTimer::singleShot(60000, &guard, close_every_modal);
  QTest::keyClick(window_, Qt::Key_P, Qt::ControlModifier);
  // The server is restored before the checks run.
  cupsSetServer(was.c_str());
  EXPECT_FALSE(dialog_shown) << "Qt's dialog would wait on the server without a limit";
  EXPECT_EQ(title, QStringLiteral("Error"));
  EXPECT_TRUE(said.contains(QStringLiteral("does not answer"))) << said.toStdString();
  EXPECT_EQ(status(), QString());
  // A count above zero shows that the window did reach the socket before it reported the error.
  EXPECT_GT(silent.connections(), 0);
}

}  // namespace
}  // namespace vurna::test
