// The error list dialog at 1,000,000 rejected commands: the time from
// creating the dialog to its first paint, and the resident memory that the
// dialog adds per entry (the entries' own texts live in the report).
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>
#include <string>

#include "bench/process_memory.h"
#include "preview/f_error.h"
#include "preview/window_lookup.h"
#include "report/command.h"

namespace {

class NoWindows : public vurna::WindowLookup {
 public:
  vurna::F_PRINT* window_by_number(int) const override { return nullptr; }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::stoi(argv[1]) : 1000000;
  vurna::StandInPrinter printer;
  vurna::Report report;
  report.RPT_start(80, 60, "VERTICAL");
  const long before_entries = vurna::bench::current_rss_kib();
  for (int i = 1; i <= entries; ++i) vurna::PVW_command(report, printer, i, "FOO(rejected)");
  size_t text_bytes = 0;
  for (int32_t i = 1; i <= report.error_count(); ++i)
    text_bytes += report.error(i).line_text.size() + report.error(i).message.size();
  const double held =
      static_cast<double>(vurna::bench::current_rss_kib() - before_entries) * 1024.0;
  NoWindows windows;
  {  // once, so that the toolkit's own first-use costs are not counted
    vurna::F_error warm(windows);
    warm.show();
    QApplication::processEvents();
  }
  const long base = vurna::bench::current_rss_kib();
  QElapsedTimer timer;
  timer.start();
  auto* dialog = new vurna::F_error(windows);
  dialog->set_entries(report.errors());
  dialog->show();
  dialog->list()->repaint();
  QApplication::processEvents();
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const double grown = static_cast<double>(vurna::bench::current_rss_kib() - base) * 1024.0;
  std::printf("entries %d: %.1f bytes per entry in the report, %.1f beyond their texts\n",
              entries, held / entries, (held - static_cast<double>(text_bytes)) / entries);
  std::printf("error list: opened in %.1f ms, %.1f bytes per entry for the dialog\n", ms,
              grown / entries);
  delete dialog;
  return 0;
}
