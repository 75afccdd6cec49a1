// A preview window on the offscreen platform with the real printer device
// (writing PDF files), scripted dialogs and a numbered window list.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <memory>
#include <string>

#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/qt_temp_folder.h"

namespace vurna::test {

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new, loaded window with the given number; also this->window.
  F_PRINT* open_window(int number = 1, bool show = true);
  // Deletes the window if it still exists and runs pending deletions.
  void drop_window(QPointer<F_PRINT>& w);

  QString path(const QString& name) const { return qt_path(dir_, name); }
  // Writes a file in the test's folder and returns its path.
  QString write_file(const QString& name, const std::string& bytes) const;
  std::string read_file(const QString& file) const;
  // A report of n pages, each with one line of text.
  static std::string pages_report(int n);
  // A report of many lines, long enough to read for a while.
  static std::string long_report(int lines);

  template <typename T>
  T* child(const char* name) const {
    return window->findChild<T*>(QLatin1String(name));
  }

  TempFolder dir_;
  std::unique_ptr<QtPrinterDevice> printer;
  ScriptedDialogs dialogs;
  NumberedWindows windows;
  std::string command_path;
  std::unique_ptr<PreviewContext> ctx;
  QPointer<F_PRINT> window;
};

// Runs all posted events, deferred deletions included.
void flush_events();

}  // namespace vurna::test
