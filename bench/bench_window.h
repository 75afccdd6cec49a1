// A real preview window for the benchmarks, on whatever platform Qt runs
// (offscreen without a display), with nothing that would wait for a person.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"

namespace vurna::bench {

// Answers nothing: the benchmarks open no dialog.
class NoDialogs : public UserDialogs {
 public:
  FileChoice open_file(QWidget*, const FileDialogSettings&) override { return {}; }
  FileChoice save_file(QWidget*, const FileDialogSettings&) override { return {}; }
  QMessageBox::StandardButton message_box(QWidget*, const QString&, const QString&,
                                          QMessageBox::Icon, QMessageBox::StandardButtons) override {
    return QMessageBox::Ok;
  }
  std::unique_ptr<PrinterDialog> printer_dialog(QWidget*) override { return nullptr; }
  int exec_dialog(QDialog&) override { return 0; }
};

class NoWindows : public WindowLookup {
 public:
  F_PRINT* window_by_number(int) const override { return nullptr; }
};

// A loaded and shown window numbered 1.
class BenchWindow {
 public:
  BenchWindow() : window_(new F_PRINT(ctx_)) {
    window_->set_tag(QStringLiteral("1"));
    window_->load();
    window_->show();
  }
  ~BenchWindow() { delete window_; }
  F_PRINT& operator*() const { return *window_; }
  F_PRINT* operator->() const { return window_; }

 private:
  QtPrinterDevice printer_;
  NoDialogs dialogs_;
  NoWindows windows_;
  PreviewContext ctx_{printer_, dialogs_, windows_, ""};
  F_PRINT* window_;
};

// Runs the benchmarks of a program that needs a QApplication; before_exit
// runs while the application still exists.
inline int run_with_qt(int argc, char** argv, const std::function<void()>& before_exit = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (before_exit) before_exit();
  return 0;
}

}  // namespace vurna::bench
