/*
 * Puts the UserDialogs calls on Qt's standard dialogs. The open and save calls share
 * run_file_dialog, which first turns the filter string from "Label|pattern" pairs into Qt's name
 * filters. Message boxes and the program's own dialogs run modally through exec, and printer
 * dialogs are made on the printer given at construction.
 */
#include "preview/user_dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

#include "output/qt/qt_printer_dialog.h"

namespace vurna {

QString qt_name_filters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Labels and patterns alternate; a trailing label with no pattern is dropped. E.g. "Text|*.TXT"
  // gives "Text (*.TXT)", while "Report Files (*.VRN)|*.VRN" keeps its label as it stands, since
  // the label already names the pattern.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& label = parts[i];
    const QString& pattern = parts[i + 1];
    const QString named = QLatin1Char('(') + pattern + QLatin1Char(')');
    out << (label.contains(named) ? label : label + QLatin1Char(' ') + named);
  }
  return out.join(QStringLiteral(";;"));
}

namespace {

FileChoice run_file_dialog(QWidget* parent, const FileDialogSettings& settings, bool save) {
  QFileDialog dialog(parent, settings.title, settings.directory);
  // Split back into a list for setNameFilters.
  dialog.setNameFilters(qt_name_filters(settings.filter).split(QStringLiteral(";;")));
  dialog.setDefaultSuffix(settings.default_suffix);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The window asks about overwriting in its own words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!settings.file_name.isEmpty()) dialog.selectFile(settings.file_name);
  FileChoice choice;
  // Cancelled or nothing chosen: the FileChoice is returned untouched, without Accepted.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return choice;
  choice.kind = FileChoice::Accepted;
  // Only the first selected file, since AnyFile and ExistingFile both let one file be chosen.
  choice.path = dialog.selectedFiles().constFirst().toStdString();
  return choice;
}

}  // namespace

FileChoice QtUserDialogs::open_file(QWidget* parent, const FileDialogSettings& settings) {
  return run_file_dialog(parent, settings, false);
}

FileChoice QtUserDialogs::save_file(QWidget* parent, const FileDialogSettings& settings) {
  return run_file_dialog(parent, settings, true);
}

QMessageBox::StandardButton QtUserDialogs::message_box(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::Icon icon,
                                                       QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, text, buttons, parent);
  // For standard buttons, exec returns the pressed button's value.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::unique_ptr<PrinterDialog> QtUserDialogs::printer_dialog(QWidget* parent) {
  return std::make_unique<QtPrinterDialog>(printer_, parent);
}

int QtUserDialogs::exec_dialog(QDialog& dialog) { return dialog.exec(); }

// The base default: returns at once, and whether the dialog blocks other windows rests on its own
// window modality.
void UserDialogs::open_dialog(QDialog& dialog) { dialog.show(); }

}  // namespace vurna
