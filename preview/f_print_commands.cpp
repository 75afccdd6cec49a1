// The window's commands: Open, Save, Print, and the hover hints it hands on.
#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <filesystem>
#include <system_error>

#include "preview/busy_cursor.h"
#include "preview/dialog_folder.h"
#include "preview/f_print.h"
#include "preview/hint_controller.h"
#include "preview/print_status.h"
#include "report/report_file.h"

namespace vurna {

namespace {

// The filter lists description and pattern pairs. The start folder goes through
// dialog_start_folder, which falls back when the saved folder is not an ordinary one.
FileDialogSettings report_file_settings(const QString& title, const QString& folder) {
  return {title, QStringLiteral("Report Files (*.VRN)|*.VRN|All Files (*.*)|*.*"),
          QStringLiteral("VRN"), dialog_start_folder(folder), {}};
}

// Only the file name is quoted, not its folder.
QString overwrite_question(const QString& path) {
  return QLatin1Char('\'') + QFileInfo(path).fileName() + QStringLiteral("' allready exists ") +
         QStringLiteral("\n\n") + QStringLiteral("Do you want to overwrite it ? ......");
}

}  // namespace

void F_PRINT::show_error(const QString& text) {
  ctx_.dialogs.message_box(this, QStringLiteral("Error"), text, QMessageBox::Warning,
                           QMessageBox::Ok);
}

void F_PRINT::set_read_commands_enabled(bool on) {
  // The buttons show the actions and follow them.
  for (QAction* a : {m_open_, m_save_, m_print_}) a->setEnabled(on);
}

void F_PRINT::PVW_openfile() {
  // opening_ blocks a second Open while this one's dialog is still up.
  if (read_.running() || opening_) return;
  show_print_status(*this, {});
  opening_ = true;
  m_open_->setEnabled(false);
  FileChoice choice;
  const FileDialogSettings settings =
      report_file_settings(QStringLiteral("Open File ..."), dialog_folder_);
  // Each dialog or message can outlive the window; when it did not, return at once and touch no
  // member.
  if (!life_.survives([&] { choice = ctx_.dialogs.open_file(this, settings); })) return;
  if (choice.kind == FileChoice::Failed &&
      !life_.survives([&] { show_error(QString::fromStdString(choice.description)); }))
    return;
  if (choice.kind == FileChoice::Accepted &&
      !life_.survives([&] { open_path(choice.path); }))
    return;
  // Reached only while the window lives, so Open comes back only then.
  opening_ = false;
  m_open_->setEnabled(true);
}

void F_PRINT::open_path(std::string path) {
  // A file is not read over a report that is still being read or printed.
  if (read_.running() || print_.running()) return;
  // The next dialog starts in the opened file's folder.
  dialog_folder_ = QFileInfo(path_text(path)).absolutePath();
  report_file_ = std::move(path);
  PVW_readfile();
}

void F_PRINT::PVW_savefile() {
  if (read_.running()) return;  // the report is not complete yet
  show_print_status(*this, {});
  FileChoice choice;
  FileDialogSettings settings = report_file_settings(QStringLiteral("Save File ..."), dialog_folder_);
  // The report's own file is offered, in the folder used last.
  if (!report_file_.empty()) settings.file_name = path_text(file_name_of(report_file_));
  if (!life_.survives([&] { choice = ctx_.dialogs.save_file(this, settings); })) return;
  if (choice.kind == FileChoice::Cancelled) return;
  if (choice.kind == FileChoice::Failed) {
    show_error(QString::fromStdString(choice.description));
    return;
  }
  const QString path = path_text(choice.path);
  BusyCursor busy;
  std::error_code ec;
  // With an error code, a failed check counts as not existing and does not throw.
  if (std::filesystem::exists(choice.path, ec)) {
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (!life_.survives([&] {
          answer = ctx_.dialogs.message_box(this, QStringLiteral("Atention !"),
                                            overwrite_question(path),
                                            QMessageBox::Question,
                                            QMessageBox::Yes | QMessageBox::No);
        })) {
      return;
    }
    // Anything but Yes, such as No or closing the box, leaves the file untouched.
    if (answer != QMessageBox::Yes) return;
  }
  // The folder and the report's path are taken only once writing goes ahead.
  dialog_folder_ = QFileInfo(path).absolutePath();
  report_file_ = choice.path;
  const auto err = write_report_file(report_file_, report_);
  // The busy cursor ends before any error box is shown.
  busy.release();
  if (err) show_error(path_text(err->message()));
}

// The job's name: the report file's name, or the window's caption when the
// report came from a client.
QString F_PRINT::job_name() const {
  if (!report_file_.empty()) return path_text(file_name_of(report_file_));
  return windowTitle();
}

void F_PRINT::print_report() {
  if (read_.running() || print_.running()) return;  // the report is not complete yet, or printing
  show_print_status(*this, {});
  PrintRun::Outcome printed;
  if (!life_.survives([&] { printed = print_.print(job_name(), view_.current_page()); })) return;
  // An error box appears only when the run ended Done with a failed dialog; the status text is
  // shown in every case.
  if (printed.end == PrintRun::End::Done && printed.outcome.kind == DialogOutcome::Failed)
    show_error(QString::fromStdString(printed.outcome.description));
  show_print_status(*this, print_status_text(printed));
}

void F_PRINT::PVW_info(QPushButton* button, const QString& text) { hints_->show_hint(button, text); }

void F_PRINT::PVW_outfo() { hints_->hide_hint(); }

}  // namespace vurna
