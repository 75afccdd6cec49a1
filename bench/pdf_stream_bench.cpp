// A 100,000-page report printed to a PDF file as vurna-render -o and the
// window print it (print_job on the QtPrinterDevice, which hands it to
// VURNA's own PDF writer): the peak resident memory the print adds over
// the process holding the report, and the time per page of the first and
// of the last thousand pages.
//
//   pdf_stream_bench [PAGES [LINES_PER_PAGE]]
//
// Prints one line for bench/run:
//   pdf-stream pages=N lines=L peak_mib=M page1_s=S first_ms=A last_ms=B total_s=T producer=P
// page1_s is the time to the end of page 1 (the report is scanned first);
// first_ms and last_ms are milliseconds a page over the thousand pages
// after page 1 and over the last thousand.
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/process_memory.h"
#include "bench/report_generator.h"
#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "report/command.h"
#include "report/page_setup.h"

namespace vurna::bench {
namespace {

// The peak resident size since the last reset_peak_rss(), in KiB.
long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

bool reset_peak_rss() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// Who wrote the PDF: its Info lies before the cross-reference table, 20
// bytes an object, two objects a page.
std::string producer_of(const std::string& pdf, int32_t pages) {
  std::ifstream in(pdf, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg(), reach = 40 * std::streamoff{pages} + 65536;
  in.seekg(std::max<std::streamoff>(0, size - reach));
  const std::string tail{std::istreambuf_iterator<char>(in), {}};
  // The writer names itself in the document's Info, as UTF-16 in hex.
  return tail.find("/Producer <FEFF00560055") != std::string::npos ? "vurna" : "other";
}

int run(int32_t pages, int lines_per_page) {
  Report report;
  StandInPrinter setup;
  int32_t n = 0;
  for_each_text_report_command(int64_t{pages} * lines_per_page, lines_per_page,
                               [&](std::string_view c) { PVW_command(report, setup, ++n, c); });
  if (report.page_count() != pages || report.error_count() != 0) {
    std::fprintf(stderr, "pdf_stream_bench: the report has %d pages and %d errors\n",
                 report.page_count(), report.error_count());
    return 1;
  }
  const long report_kib = current_rss_kib();
  if (!reset_peak_rss()) std::fprintf(stderr, "pdf_stream_bench: the peak cannot be reset\n");
  const std::string pdf = "/tmp/vurna-bench-" + std::to_string(::getpid()) + "-stream.pdf";
  std::vector<double> at;  // seconds at the end of each page
  at.reserve(static_cast<size_t>(pages));
  const auto start = std::chrono::steady_clock::now();
  {
    QtPrinterDevice printer;
    printer.print_to_pdf(QString::fromStdString(pdf));
    AcceptingPrinterDialog dialog;
    const DialogOutcome outcome = print_job(report, printer, dialog, [&](int64_t, int64_t) {
      at.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      return true;
    });
    if (outcome.kind != DialogOutcome::Accepted) {
      std::fprintf(stderr, "pdf_stream_bench: %s\n", outcome.description.c_str());
      return 1;
    }
  }
  const double peak_mib = double(peak_rss_kib() - report_kib) / 1024;
  const std::string producer = producer_of(pdf, pages);
  ::unlink(pdf.c_str());
  // Page 1 ends after the scan of the whole report (which writer takes
  // it); the pages are timed from there.
  const size_t k = std::min<size_t>(1000, at.size() / 2 - 1);
  const double first = (at[k] - at[0]) / double(k) * 1000;
  const double last = (at.back() - at[at.size() - k - 1]) / double(k) * 1000;
  std::printf("pdf-stream pages=%d lines=%d peak_mib=%.1f page1_s=%.3f first_ms=%.3f last_ms=%.3f "
              "total_s=%.2f producer=%s\n",
              pages, lines_per_page, peak_mib, at[0], first, last, at.back(), producer.c_str());
  return 0;
}

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const int32_t pages = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int lines = argc > 2 ? std::atoi(argv[2]) : 60;
  if (pages < 4 || lines < 1) {
    std::fputs("usage: pdf_stream_bench [PAGES [LINES_PER_PAGE]]\n", stderr);
    return 64;
  }
  return vurna::bench::run(pages, lines);
}
