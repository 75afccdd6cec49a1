// Command-line mode: one report file in a modal preview window, deleted
// afterwards on "/D" when it was read whole and shown; then the run ends.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>

#include "app/f_vurna.h"
#include "preview/f_print.h"
#include "preview/path_text.h"

namespace vurna {

F_VURNA::Outcome F_VURNA::run_command_line() {
  exit_status_ = kExitNotShown;
  const std::string file = existing_report_file(args_.command_path);
  if (file.empty()) {
    // Said on stderr too, for a script that reads it rather than the box.
    std::fprintf(stderr, "vurna: %s\n", missing_report_message(args_.command_path).c_str());
    windows_.context().dialogs.message_box(
        nullptr, QString::fromUtf8(kMissingReportTitle.data(), kMissingReportTitle.size()),
        path_text(missing_report_message(args_.command_path)), QMessageBox::Warning,
        QMessageBox::Ok);
    return Outcome::Ended;
  }
  hide();
  // The window's load reads the file; blanks around a path stay only
  // where the file's name really has them.
  windows_.set_command_path(file);
  QPointer<F_PRINT> window = windows_.append_window();
  // A file that could not be read (its message has been shown) gets no
  // empty window and is never deleted.
  bool shown = window && window->last_read_complete();
  if (window && !shown) window->close();
  if (shown) {
    QEventLoop loop;
    connect(window, &F_PRINT::unloading, &loop, &QEventLoop::quit);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    if (window && window->isVisible()) loop.exec();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!shown || ended_) return Outcome::Ended;
  exit_status_ = kExitOk;
  const std::string failed = args_.delete_after ? delete_report_file(file) : std::string();
  if (!failed.empty()) {
    say("cannot delete " + file + " after showing it: " + failed, false);
    exit_status_ = kExitNotDeleted;
  }
  return Outcome::Ended;
}

}  // namespace vurna
