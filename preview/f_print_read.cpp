// Reading a report file into the window, and the error list dialog.
#include <QLabel>
#include <QPointer>

#include "preview/f_error.h"
#include "preview/f_print.h"

namespace vurna {

void F_PRINT::PVW_readfile() {
  if (read_.running()) return;  // one read at a time into a report
  set_read_commands_enabled(false);
  ReadJob::Outcome read;
  const std::string path = report_file_;
  if (!life_.survives([&] { read = read_.read(path, [this] {
        forget_found();
        show_label(page_label_);  // receiving
      }); })) return;
  set_read_commands_enabled(true);
  show_label(page_label_);  // no longer receiving
  if (read.end == ReadJob::End::Failed) show_error(read.error);
  if (read.end != ReadJob::End::Read) return;
  forget_found();
  if (!life_.survives([this] { PVW_showerror(); })) return;
  PVW_sizepage();
  // Reading keeps current_page; a shorter report shows its last page.
  view_.keep_page_in_report();
  view_.redraw();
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
  dialog->set_tag(tag_);
  dialog->set_entries(report_.errors());
  dialog->message_label()->setText(QString::fromStdString(report_.PVW_inferror(1)));
  return dialog;
}

}  // namespace vurna
