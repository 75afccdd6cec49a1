/*
 * The scripted dialogs answer without a person. A message box is recorded and answered Ok, and a
 * printer dialog returns an empty outcome. exec_dialog and open_dialog first pass the dialog to
 * record. Then, depending on hold_dialogs, the dialog is either run or shown for real, or it is
 * closed at once.
 */
#include "tests/app/scripted_dialogs.h"

#include "preview/f_error.h"

namespace vurna::testing {

QMessageBox::StandardButton ScriptedDialogs::message_box(QWidget*, const QString& title,
                                                         const QString& text,
                                                         QMessageBox::Icon icon,
                                                         QMessageBox::StandardButtons buttons) {
  messages.push_back({title, text, icon, buttons});
  return QMessageBox::Ok;
}

namespace {
class CancelledPrinterDialog : public PrinterDialog {
 public:
  DialogOutcome run() override { return {}; }
};
}  // namespace

std::unique_ptr<PrinterDialog> ScriptedDialogs::printer_dialog(QWidget*) {
  return std::make_unique<CancelledPrinterDialog>();
}

void ScriptedDialogs::record(QDialog& dialog) {
  ShownDialog shown{dialog.objectName(), dialog.windowTitle(), {}, {}};
  // For an error list, the tag and every list line are recorded as well, so tests can compare
  // them.
  if (auto* error = qobject_cast<F_error*>(&dialog)) {
    shown.object_name = "F_error";
    shown.tag = error->tag();
    for (int i = 0; i < error->line_count(); ++i) shown.lines << error->line(i);
  }
  dialogs.push_back(shown);
}

int ScriptedDialogs::exec_dialog(QDialog& dialog) {
  record(dialog);
  // When dialogs are not held, the dialog is never shown, and Accepted is returned as if O.K. had
  // been pressed.
  return hold_dialogs ? dialog.exec() : QDialog::Accepted;
}

void ScriptedDialogs::open_dialog(QDialog& dialog) {
  record(dialog);
  if (hold_dialogs)
    dialog.show();
  else
    dialog.close();
}

}  // namespace vurna::testing
