// Printing from a window beside printing as vurna-render does, on the same
// report and the same printer writing a PDF file, in turns in one process.
//
// The window's print is the real one: Print pressed on a shown window, the
// printer dialog answered at once, the progress box up and the event loop
// served between pages. vurna-render's print is print_job() with a dialog
// that accepts and a progress callback that only goes on. Both write the
// 1,000-page report of 60 text lines a page that bench/compare-pdf prints.
//
//   window_print_bench [RUNS]
//
// Prints one line per figure and a last line for bench/run:
//   window-print pages=N window_s=S render_s=S window_cpu_s=S render_cpu_s=S ratio=R
// ratio is the median of window time / render time, run by run.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_window.h"
#include "bench/report_generator.h"
#include "output/print_job.h"

namespace vurna::bench {
namespace {

constexpr int64_t kLines = 60000;
constexpr int kLinesPerPage = 60;

// The printer dialog is answered at once, as a person pressing Print would.
class PrintingDialogs : public NoDialogs {
 public:
  std::unique_ptr<PrinterDialog> printer_dialog(QWidget*) override {
    return std::make_unique<AcceptingPrinterDialog>();
  }
};

struct Times {
  double wall = 0, cpu = 0;
};

double cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Times timed(const std::function<void()>& run) {
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = cpu_seconds();
  run();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(),
          cpu_seconds() - c0};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string write_report(const std::string& stem) {
  const std::string path = stem + ".VRN";
  std::ofstream out(path, std::ios::binary);
  for_each_text_report_command(kLines, kLinesPerPage, [&](std::string_view c) {
    out << c << "\r\n";
  });
  out.close();
  if (!out) {
    std::fprintf(stderr, "window_print_bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

void check_pdf(const std::string& pdf, const char* who) {
  QFile f(QString::fromStdString(pdf));
  if (f.size() < 1000) {
    std::fprintf(stderr, "window_print_bench: %s wrote no PDF to %s\n", who, pdf.c_str());
    std::exit(1);
  }
}

int run(int runs) {
  const std::string stem = "/tmp/vurna-bench-" + std::to_string(::getpid()) + "-print";
  const std::string report_path = write_report(stem);
  const std::string pdf = stem + ".pdf";

  QtPrinterDevice printer;
  PrintingDialogs dialogs;
  NoWindows windows;
  PreviewContext ctx{printer, dialogs, windows, ""};
  auto* window = new F_PRINT(ctx);
  window->set_tag(QStringLiteral("1"));
  window->load();
  window->show();
  window->set_report_path(QString::fromStdString(report_path));
  window->PVW_readfile();
  ::unlink(report_path.c_str());
  const Report& report = window->report();
  const int32_t pages = report.page_count();

  auto window_print = [&] {
    printer.print_to_pdf(QString::fromStdString(pdf));
    window->print_report();
  };
  auto render_print = [&] {
    printer.print_to_pdf(QString::fromStdString(pdf));
    AcceptingPrinterDialog dialog;
    const DialogOutcome outcome =
        print_job(report, printer, dialog, [](int64_t, int64_t) { return true; });
    if (outcome.kind != DialogOutcome::Accepted) {
      std::fprintf(stderr, "window_print_bench: %s\n", outcome.description.c_str());
      std::exit(1);
    }
  };

  std::vector<double> ws, rs, wc, rc, ratios;
  for (int k = 0; k <= runs; ++k) {  // run 0 warms up
    ::unlink(pdf.c_str());
    const Times w = timed(window_print);
    check_pdf(pdf, "the window");
    ::unlink(pdf.c_str());
    const Times r = timed(render_print);
    check_pdf(pdf, "print_job");
    if (k == 0) continue;
    ws.push_back(w.wall);
    rs.push_back(r.wall);
    wc.push_back(w.cpu);
    rc.push_back(r.cpu);
    ratios.push_back(w.wall / r.wall);
  }
  ::unlink(pdf.c_str());
  delete window;

  std::printf("window print: %d pages, %.3f s (%.0f pages/s), CPU %.3f s\n", pages, median(ws),
              pages / median(ws), median(wc));
  std::printf("render print: %d pages, %.3f s (%.0f pages/s), CPU %.3f s\n", pages, median(rs),
              pages / median(rs), median(rc));
  std::printf("window-print pages=%d window_s=%f render_s=%f window_cpu_s=%f render_cpu_s=%f ratio=%f\n",
              pages, median(ws), median(rs), median(wc), median(rc), median(ratios));
  return 0;
}

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  return vurna::bench::run(runs);
}
