// Reading a million-line report file into a preview window, with the event
// loop kept running between lines, compared with the bare read.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <fstream>

#include "bench/report_generator.h"
#include "output/qt/qt_printer_device.h"
#include "preview/f_print.h"

namespace vurna::bench {
namespace {

// Answers nothing: the benchmark opens no dialog.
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

void BM_WindowReadsMillionLines(benchmark::State& state) {
  GeneratorOptions o;
  const std::string path = "/tmp/vurna-bench-" + std::to_string(::getpid()) + "-window.VRN";
  std::ofstream(path, std::ios::binary) << generate_report_file(o);
  QtPrinterDevice printer;
  NoDialogs dialogs;
  NoWindows windows;
  PreviewContext ctx{printer, dialogs, windows, ""};
  auto* window = new F_PRINT(ctx);
  window->set_tag(QStringLiteral("1"));
  window->load();
  window->show();
  // A steady trickle of events, as a busy desktop would send.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  for (auto _ : state) {
    window->set_report_path(QFile::decodeName(QByteArray::fromStdString(path)));
    window->PVW_readfile();
    benchmark::DoNotOptimize(window->report().item_count());
  }
  timer.stop();
  delete window;
  ::unlink(path.c_str());
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(o.commands) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["timer ticks/s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowReadsMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
