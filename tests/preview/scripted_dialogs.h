// Test doubles for the places where a person would have to click: file
// dialogs, message boxes, the printer dialog and the error list's modal
// run. Each answers from a script and records what it was shown.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "preview/f_print.h"
#include "preview/user_dialogs.h"
#include "preview/window_lookup.h"

namespace vurna::testing_support {

struct ShownMessage {
  QString title, text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  bool busy_pointer;  // whether the hourglass was up while it was shown
};

struct ShownFileDialog {
  bool save;
  FileDialogSettings settings;
};

class ScriptedDialogs : public UserDialogs {
 public:
  // Answers for the next file dialogs, in order (Cancelled when none left).
  std::deque<FileChoice> file_answers;
  // Answers for the next message boxes, in order (the first button offered
  // when none left).
  std::deque<QMessageBox::StandardButton> message_answers;
  DialogOutcome printer_answer{DialogOutcome::Cancelled, {}};
  // Runs while a file dialog is up.
  std::function<void()> during_file_dialog;
  // Runs while one of the program's own dialogs is open; closes it after.
  std::function<void(QDialog&)> on_dialog;

  std::vector<ShownFileDialog> file_dialogs;
  std::vector<ShownMessage> messages;
  int printer_dialogs = 0;
  int dialogs_run = 0;

  FileChoice open_file(QWidget*, const FileDialogSettings& s) override { return file(false, s); }
  FileChoice save_file(QWidget*, const FileDialogSettings& s) override { return file(true, s); }
  QMessageBox::StandardButton message_box(QWidget*, const QString& title, const QString& text,
                                          QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons) override;
  std::unique_ptr<PrinterDialog> printer_dialog(QWidget*) override;
  int exec_dialog(QDialog& dialog) override;

 private:
  FileChoice file(bool save, const FileDialogSettings& s);
};

// The window list as a plain numbered map.
class NumberedWindows : public WindowLookup {
 public:
  std::map<int, QPointer<F_PRINT>> windows;
  F_PRINT* window_by_number(int n) const override {
    const auto it = windows.find(n);
    return it == windows.end() ? nullptr : it->second.data();
  }
};

inline FileChoice accept_file(const QString& path) {
  return FileChoice{{FileChoice::Accepted, {}}, path.toStdString()};
}
inline FileChoice cancel_file() { return FileChoice{{FileChoice::Cancelled, {}}, {}}; }
inline FileChoice fail_file(const QString& why) {
  return FileChoice{{FileChoice::Failed, why.toStdString()}, {}};
}

}  // namespace vurna::testing_support
