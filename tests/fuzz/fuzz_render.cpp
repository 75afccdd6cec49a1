// Fuzz target: any bytes read as a report file are drawn, page 1 on a small
// sheet, and printed to a PDF in memory through the one print loop: the
// whole report, then its last page alone in two copies, by the printer
// users print on (QtPrinterDevice, whose documents VURNA's own PDF writer
// draws). Nothing may crash,
// and nothing may take long: run-fuzzers gives every input a time limit, so
// that a loop a number drives counts as a finding.
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/report_printer.h"
#include "output/sheet_renderer.h"
#include "report/report_file.h"
#include "tests/fuzz/report_invariants.h"

using namespace vurna;

namespace {

// The toolkit once per process, on the offscreen platform and without a
// spooler to ask about printers.
void start_toolkit() {
  static int argc = 1;
  static char name[] = "fuzz_render";
  static char* argv[] = {name, nullptr};
  static const bool environment_set = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CUPS_SERVER", "/nonexistent/vurna-no-spooler.sock");
    return true;
  }();
  // Ends with the process, so that the toolkit gives back its fonts.
  static QGuiApplication app(argc, argv);
  (void)environment_set;
}

// The PDF's file in a folder of this process's own on a memory file
// system (the printer writes beside its target and renames, so a bare
// descriptor will not do).
class MemoryFile {
 public:
  MemoryFile() {
    static const std::string folder = [] {
      char tmpl[] = "/dev/shm/vurna-fuzz-XXXXXX";
      char tmpl2[] = "/tmp/vurna-fuzz-XXXXXX";
      const char* made = ::mkdtemp(tmpl);
      if (made == nullptr) made = ::mkdtemp(tmpl2);
      return std::string(made != nullptr ? made : "");
    }();
    if (!folder.empty()) path_ = folder + "/page.pdf";
  }
  ~MemoryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  bool ok() const { return !path_.empty(); }
  QString path() const { return QString::fromStdString(path_); }
  std::string head(size_t n) const {
    std::string out(n, '\0');
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t got = ::pread(fd, out.data(), n, 0);
    ::close(fd);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
  }

 private:
  std::string path_;
};

void draw_first_page(const Report& report) {
  QtSheetSurface sheet(96, 1);
  sheet.resize_twips(3000, 4000);  // 200 by 267 pixels
  sheet.set_scale(1, 1, report.page_width(), report.page_height());
  const std::string label = PVW_printpag(report, 1, 2.5, sheet);
  fuzz::check(label == page_label(1, report.page_count()), "page 1 is drawn and labelled");
}

// Every report has a page at least, so a PDF is always written.
void print_to_memory(const Report& report, const PrintChoice* choice) {
  MemoryFile pdf;
  if (!pdf.ok()) return;
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf.path());
  AcceptingPrinterDialog dialog;
  DialogOutcome outcome;
  if (choice == nullptr) {
    outcome = RPT_printall(report, printer, dialog);
  } else {
    printer.set_print_choice(*choice);
    outcome = print_job(report, printer, dialog);
  }
  fuzz::check(outcome.kind == DialogOutcome::Accepted, "the PDF is made");
  fuzz::check(pdf.head(5) == "%PDF-", "the output is a PDF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start_toolkit();
  const std::string text =
      decode_report_text(std::string_view(reinterpret_cast<const char*>(data), size));
  StandInPrinter page_setup;
  Report report;
  report.paper_width = page_setup.page_width_twips();
  report.paper_height = page_setup.page_height_twips();
  feed_report_text(text, report, page_setup);
  fuzz::check_report(report);
  draw_first_page(report);
  const int32_t last = report.page_count();
  const PrintChoice last_page_twice{{{last, last}}, 2, false};
  print_to_memory(report, nullptr);
  print_to_memory(report, &last_page_twice);
  return 0;
}
