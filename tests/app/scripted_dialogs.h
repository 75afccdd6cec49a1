// The tests' stand-in for the dialogs a person would answer: it records
// every message box and dialog, answers at once, or (held) runs a dialog
// for real so that a test can find it and close it.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <vector>

#include "preview/user_dialogs.h"

namespace vurna::testing {

struct ShownMessage {
  QString title, text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

struct ShownDialog {
  QString object_name;  // "F_error", "F_about", ...
  QString caption;
  QString tag;          // F_error's tag
  QStringList lines;    // F_error's list
};

class ScriptedDialogs : public UserDialogs {
 public:
  FileChoice open_file(QWidget*, const FileDialogSettings&) override { return {}; }
  FileChoice save_file(QWidget*, const FileDialogSettings&) override { return {}; }
  QMessageBox::StandardButton message_box(QWidget* parent, const QString& title,
                                          const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons) override;
  std::unique_ptr<PrinterDialog> printer_dialog(QWidget* parent) override;
  int exec_dialog(QDialog& dialog) override;
  void open_dialog(QDialog& dialog) override;

  std::vector<ShownMessage> messages;
  std::vector<ShownDialog> dialogs;
  // When true, exec_dialog runs the dialog modally until it is closed, and
  // open_dialog leaves it open; else both close it at once.
  bool hold_dialogs = false;

 private:
  void record(QDialog& dialog);
};

}  // namespace vurna::testing
