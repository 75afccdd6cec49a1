// The window's commands: Open, Save, Print and the hover hints.
#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "output/print_job.h"
#include "preview/busy_cursor.h"
#include "preview/design.h"
#include "preview/dialog_folder.h"
#include "preview/f_print.h"
#include "preview/print_progress.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"
#include "report/report_file.h"

namespace vurna {

namespace {

FileDialogSettings report_file_settings(const QString& title, const QString& folder) {
  return {title, QStringLiteral("Report Files (*.VRN)|*.VRN|All Files (*.*)|*.*"),
          QStringLiteral("VRN"), dialog_start_folder(folder)};
}

QString overwrite_question(const QString& path) {
  return QLatin1Char('\'') + QFileInfo(path).fileName() + QStringLiteral("' allready exists ") +
         QStringLiteral("\n\n") + QStringLiteral("Do you want to overwrite it ? ......");
}

}  // namespace

geom::Rect F_PRINT::design_rect(const QPushButton* button) const {
  if (button == b_open_) return design::b_open;
  if (button == b_save_) return design::b_save;
  if (button == b_print_) return design::b_print;
  const QRect r = button->geometry();
  return {r.x() * tpp_, r.y() * tpp_, r.width() * tpp_, r.height() * tpp_};
}

void F_PRINT::show_error(const QString& text) {
  ctx_.dialogs.message_box(this, QStringLiteral("Error"), text, QMessageBox::Warning,
                           QMessageBox::Ok);
}

void F_PRINT::set_read_commands_enabled(bool on) {
  for (QPushButton* b : {b_open_, b_save_, b_print_}) b->setEnabled(on);
  for (QAction* a : {m_open_, m_save_, m_print_}) a->setEnabled(on);
}

void F_PRINT::PVW_openfile() {
  if (reading_ || opening_) return;
  opening_ = true;
  b_open_->setEnabled(false);
  m_open_->setEnabled(false);
  QPointer<F_PRINT> self(this);
  const FileChoice choice =
      ctx_.dialogs.open_file(this, report_file_settings(QStringLiteral("Open File ..."), dialog_folder_));
  if (!self) return;
  if (choice.kind == FileChoice::Failed) show_error(QString::fromStdString(choice.description));
  if (self && choice.kind == FileChoice::Accepted) open_path(QString::fromStdString(choice.path));
  if (!self) return;
  opening_ = false;
  b_open_->setEnabled(true);
  m_open_->setEnabled(true);
}

void F_PRINT::open_path(const QString& path) {
  if (reading_ || printing_) return;
  dialog_folder_ = QFileInfo(path).absolutePath();
  report_path_ = path;
  PVW_readfile();
}

void F_PRINT::PVW_savefile() {
  if (reading_) return;  // the report is not complete yet
  QPointer<F_PRINT> self(this);
  const FileChoice choice =
      ctx_.dialogs.save_file(this, report_file_settings(QStringLiteral("Save File ..."), dialog_folder_));
  if (!self || choice.kind == FileChoice::Cancelled) return;
  if (choice.kind == FileChoice::Failed) {
    show_error(QString::fromStdString(choice.description));
    return;
  }
  const QString path = QString::fromStdString(choice.path);
  BusyCursor busy;
  if (QFileInfo::exists(path)) {
    const auto answer = ctx_.dialogs.message_box(this, QStringLiteral("Atention !"),
                                                 overwrite_question(path),
                                                 QMessageBox::Question,
                                                 QMessageBox::Yes | QMessageBox::No);
    if (!self || answer != QMessageBox::Yes) return;
  }
  dialog_folder_ = QFileInfo(path).absolutePath();
  report_path_ = path;
  const auto err = write_report_file(QFile::encodeName(report_path_).toStdString(), report_);
  busy.release();
  if (err) show_error(QString::fromStdString(err->message()));
}

// The job's name: the report file's name, or the window's caption when the
// report came from a client.
QString F_PRINT::job_name() const {
  if (!report_path_.isEmpty()) return QFileInfo(report_path_).fileName();
  return windowTitle();
}

void F_PRINT::print_report() {
  if (reading_ || printing_) return;  // the report is not complete yet, or printing
  QPointer<F_PRINT> self(this);
  std::unique_ptr<PrinterDialog> dialog = ctx_.dialogs.printer_dialog(this);
  if (!dialog) return;
  ctx_.printer.set_document_name(job_name().toStdString());
  ctx_.printer.set_document_pages(current_page_, report_.page_count());
  printing_ = true;
  set_read_commands_enabled(false);
  DialogOutcome outcome;
  {
    // The event loop runs between pages: the window may be closed, and even
    // deleted, before the next page; the job is then abandoned.
    PrintProgressBox progress(this);
    outcome = print_job(report_, ctx_.printer, *dialog,
                        [&](int64_t done, int64_t all) {
                          return progress.advance(done, all) && self && !self->unloaded_;
                        });
  }
  if (!self) return;
  printing_ = false;
  set_read_commands_enabled(true);
  if (outcome.kind == DialogOutcome::Failed) show_error(QString::fromStdString(outcome.description));
}

void F_PRINT::PVW_info(QPushButton* button, const QString& text) {
  const std::string c = text.toStdString();
  hint_.set_font_name("Arial");
  hint_.set_font_size(design::kHintFontPoints);
  const double w = hint_.text_width(c);
  const double h = hint_.text_height(c);
  geom::Rect box = geom::place_hint(design_rect(button), w, h);
  // A hint that would run past the window's right edge (the page buttons
  // stand at it) moves left until it is whole.
  box.left = std::max(0.0, std::min(box.left, client_->width() * tpp_ - box.width));
  hint_.resize_twips(box.width, box.height);
  hint_.set_current_x(w / 4);
  hint_.set_current_y(h / 4);
  hint_.print_line(c);
  b_info_->setGeometry(QRect(to_pixels(box, tpp_).topLeft(), hint_.size_pixels()));
  b_info_->set_tag(button->objectName());
  b_info_->show();
  b_info_->raise();
  b_info_->update();
}

void F_PRINT::PVW_outfo() {
  if (!b_info_->isVisible()) return;
  const QString t = b_info_->tag();
  for (const QPushButton* b : {b_open_, b_save_, b_print_, B_first_, B_up_, b_down_, B_last_}) {
    if (t == b->objectName()) {
      b_info_->hide();
      return;
    }
  }
}

}  // namespace vurna
