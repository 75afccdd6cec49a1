// The one small interface through which the preview shows dialogs and
// message boxes. QtUserDialogs shows the real ones; tests answer them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

#include "output/dialog_types.h"

class QDialog;
class QWidget;

namespace vurna {

class QtPrinterDevice;

// How a file dialog is set up before it is shown.
struct FileDialogSettings {
  QString title;           // "Open File ..." or "Save File ..."
  QString filter;          // "Report Files (*.VRN)|*.VRN|All Files (*.*)|*.*"
  QString default_suffix;  // "VRN"
  QString directory;       // the folder it opens in
  QString file_name;       // the name it offers (Save: the report's file), or ""
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  virtual FileChoice open_file(QWidget* parent, const FileDialogSettings& settings) = 0;
  // The save dialog does not ask about overwriting: the caller does.
  virtual FileChoice save_file(QWidget* parent, const FileDialogSettings& settings) = 0;

  // A modal message box; returns the button pressed.
  virtual QMessageBox::StandardButton message_box(QWidget* parent, const QString& title,
                                                  const QString& text, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButtons buttons) = 0;

  // A printer dialog for one print on the application's printer, owned by
  // the caller.
  virtual std::unique_ptr<PrinterDialog> printer_dialog(QWidget* parent) = 0;

  // Runs one of the program's own dialogs modally until it is closed.
  virtual int exec_dialog(QDialog& dialog) = 0;
  // Shows one of the program's own dialogs with the modality it carries
  // and returns at once.
  virtual void open_dialog(QDialog& dialog);
};

// The real dialogs and message boxes.
class QtUserDialogs : public UserDialogs {
 public:
  // Its printer dialogs set up printer, which outlives it.
  explicit QtUserDialogs(QtPrinterDevice& printer) : printer_(printer) {}
  FileChoice open_file(QWidget* parent, const FileDialogSettings& settings) override;
  FileChoice save_file(QWidget* parent, const FileDialogSettings& settings) override;
  QMessageBox::StandardButton message_box(QWidget* parent, const QString& title,
                                          const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons) override;
  std::unique_ptr<PrinterDialog> printer_dialog(QWidget* parent) override;
  int exec_dialog(QDialog& dialog) override;

 private:
  QtPrinterDevice& printer_;
};

// "Label|pattern|Label|pattern" as Qt's "Label;;Label" name filters. The
// label names its own pattern in parentheses, so the pattern pieces drop.
QString qt_name_filters(const QString& filter);

}  // namespace vurna
