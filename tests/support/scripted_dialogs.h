// The tests' stand-in for every place where a person would have to click:
// file dialogs, message boxes, the printer dialog and the program's own
// dialogs. It answers from a script, records what it was shown, and (held)
// runs a dialog for real so that a test can find it and close it.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "preview/f_print.h"
#include "preview/user_dialogs.h"
#include "preview/window_lookup.h"

namespace vurna::test {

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

struct ShownDialog {
  QString object_name;  // "F_error", "F_about", ...
  QString caption;
  QString tag;          // F_error's tag
  QStringList lines;    // F_error's list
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
  // Runs while a message box is up.
  std::function<void()> during_message_box;
  // Runs while one of the program's own dialogs is open; closes it after.
  std::function<void(QDialog&)> on_dialog;
  // When true, exec_dialog runs the dialog modally until it is closed, and
  // open_dialog leaves it open; else both close it at once.
  bool hold_dialogs = false;

  std::vector<ShownFileDialog> file_dialogs;
  std::vector<ShownMessage> messages;
  std::vector<ShownDialog> dialogs;
  int printer_dialogs = 0;
  int dialogs_run = 0;

  FileChoice open_file(QWidget*, const FileDialogSettings& s) override { return file(false, s); }
  FileChoice save_file(QWidget*, const FileDialogSettings& s) override { return file(true, s); }
  QMessageBox::StandardButton message_box(QWidget*, const QString& title, const QString& text,
                                          QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons) override;
  std::unique_ptr<PrinterDialog> printer_dialog(QWidget*) override;
  int exec_dialog(QDialog& dialog) override;
  void open_dialog(QDialog& dialog) override;

 private:
  FileChoice file(bool save, const FileDialogSettings& s);
  void record(QDialog& dialog);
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

}  // namespace vurna::test
