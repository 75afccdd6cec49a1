// Reading a report file into the window, and the error list dialog.
#include <QFile>
#include <QLabel>
#include <QPointer>

#include "preview/busy_cursor.h"
#include "preview/f_error.h"
#include "preview/f_print.h"
#include "preview/read_pacer.h"
#include "report/report_file.h"

namespace vurna {

void F_PRINT::PVW_readfile() {
  if (reading_) return;  // one read at a time into a report
  read_complete_ = false;
  QPointer<F_PRINT> self(this);
  std::string text;
  const std::string path = QFile::encodeName(report_path_).toStdString();
  {
    BusyCursor busy;
    reading_ = true;
    abort_read_ = false;
    set_read_commands_enabled(false);
    // The window is served from the first chunk of the file on, so a big
    // file never freezes it (nor leaves the closed dialog on the screen). A
    // FIFO or a device is refused rather than waited on.
    ReadPacer chunk_pacer(1);
    const auto err = load_report_text(path, text, [&] { chunk_pacer.between_lines(); });
    if (!self) return;
    if (err || abort_read_) {
      reading_ = false;
      set_read_commands_enabled(true);
      busy.release();
      if (err && !abort_read_) show_error(QString::fromStdString(err->message()));
      return;
    }
    forget_found();
    ReadPacer pacer;
    // The event loop runs between lines: the window may be closed, and even
    // deleted, before the next line.
    const bool completed = feed_report_text(
        text, report_, ctx_.printer,
        [&] {
          pacer.between_lines();
          return !self.isNull() && !self->abort_read_;
        },
        folder_of(path));
    if (!self) return;
    reading_ = false;
    set_read_commands_enabled(true);
    if (!completed) return;  // the window is closing
    read_complete_ = true;
  }
  forget_found();
  PVW_showerror();
  if (!self) return;
  PVW_sizepage();
  // Reading keeps current_page; a shorter report shows its last page.
  if (current_page_ > report_.page_count()) current_page_ = report_.page_count();
  PVW_printpag(current_page_);
}

void F_PRINT::PVW_showerror() {
  F_error* dialog = make_error_list();
  if (dialog == nullptr) return;
  QPointer<F_error> guard(dialog);
  ctx_.dialogs.exec_dialog(*dialog);
  delete guard.data();  // gone already if the window went with it
}

void F_PRINT::show_error_list_window_modal() {
  F_error* dialog = make_error_list();
  if (dialog == nullptr) return;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  ctx_.dialogs.open_dialog(*dialog);
}

F_error* F_PRINT::make_error_list() {
  if (report_.error_count() <= 0) return nullptr;
  auto* dialog = new F_error(ctx_.windows, this);
  dialog->setWindowTitle(QStringLiteral("(") + tag_ + QStringLiteral(") ERROR"));
  dialog->set_tag(tag_);
  dialog->set_entries(report_.errors());
  dialog->message_label()->setText(QString::fromStdString(report_.PVW_inferror(1)));
  return dialog;
}

}  // namespace vurna
