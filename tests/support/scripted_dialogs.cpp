/*
 * Answers dialogs from queues filled by the test. Each call first records what was shown, then
 * runs the test's hook, then pops the front answer or falls back to a default. The program's own
 * dialogs are either run modally when hold_dialogs is set, or shown, handed to on_dialog and
 * accepted at once.
 */
#include "tests/support/scripted_dialogs.h"

#include "preview/busy_cursor.h"
#include "preview/f_error.h"

namespace vurna::test {

namespace {
// Each run increments a counter held by reference (ScriptedDialogs::printer_dialogs), so the
// dialogs object must outlive this dialog.
class ScriptedPrinterDialog : public PrinterDialog {
 public:
  ScriptedPrinterDialog(DialogOutcome answer, int& count) : answer_(answer), count_(count) {}
  DialogOutcome run() override {
    ++count_;
    return answer_;
  }

 private:
  DialogOutcome answer_;
  int& count_;
};
}  // namespace

FileChoice ScriptedDialogs::file(bool save, const FileDialogSettings& s) {
  file_dialogs.push_back({save, s});
  // The hook runs before an answer is taken, so it can still queue one.
  if (during_file_dialog) during_file_dialog();
  if (file_answers.empty()) return cancel_file();
  FileChoice c = file_answers.front();
  file_answers.pop_front();
  return c;
}

QMessageBox::StandardButton ScriptedDialogs::message_box(QWidget*, const QString& title,
                                                         const QString& text,
                                                         QMessageBox::Icon icon,
                                                         QMessageBox::StandardButtons buttons) {
  messages.push_back({title, text, icon, buttons, BusyCursor::active()});
  if (during_message_box) during_message_box();
  if (!message_answers.empty()) {
    const auto a = message_answers.front();
    message_answers.pop_front();
    return a;
  }
  // The default is the offered button with the lowest flag value. For example, Ok|Cancel gives Ok,
  // and Yes|No gives Yes.
  for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
    if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(b)))
      return static_cast<QMessageBox::StandardButton>(b);
  return QMessageBox::NoButton;
}

std::unique_ptr<PrinterDialog> ScriptedDialogs::printer_dialog(QWidget*) {
  return std::make_unique<ScriptedPrinterDialog>(printer_answer, printer_dialogs);
}

void ScriptedDialogs::record(QDialog& dialog) {
  ShownDialog shown{dialog.objectName(), dialog.windowTitle(), {}, {}};
  // An F_error is recorded under a fixed name with its tag and all its lines, whatever its object
  // name is.
  if (auto* error = qobject_cast<F_error*>(&dialog)) {
    shown.object_name = "F_error";
    shown.tag = error->tag();
    for (int i = 0; i < error->line_count(); ++i) shown.lines << error->line(i);
  }
  dialogs.push_back(shown);
}

int ScriptedDialogs::exec_dialog(QDialog& dialog) {
  ++dialogs_run;
  record(dialog);
  if (hold_dialogs) return dialog.exec();
  // on_dialog may delete the dialog; the guard then skips accept, yet Accepted is still returned.
  QPointer<QDialog> guard(&dialog);
  dialog.show();
  if (on_dialog) on_dialog(dialog);
  if (guard) dialog.accept();
  return QDialog::Accepted;
}

void ScriptedDialogs::open_dialog(QDialog& dialog) {
  record(dialog);
  // Without holding, the dialog is recorded and closed at once.
  if (hold_dialogs)
    dialog.show();
  else
    dialog.close();
}

}  // namespace vurna::test
