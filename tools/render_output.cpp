#include "render_output.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/report_printer.h"
#include "output/sheet_renderer.h"
#include "progress.h"
#include "render_report.h"

namespace vurna::render {

namespace {

// PNG sheets are drawn as on a screen of this resolution.
constexpr double kSheetDpi = 96;

int fail(const std::string& what, int code) {
  std::fprintf(stderr, "vurna-render: %s\n", what.c_str());
  return code;
}

QString qstr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int print_report(const Report& report, QtPrinterDevice& printer) {
  AcceptingPrinterDialog dialog;
  ProgressLine progress("printing item");
  const DialogOutcome outcome = RPT_printall(
      report, printer, dialog, [&](int32_t i, int32_t n) { progress.update(i, n); });
  if (outcome.kind != DialogOutcome::Accepted) return fail(outcome.description, kOutputError);
  return kOk;
}

int write_pdf(const Options& o) {
  QtPrinterDevice printer;
  const QString out = qstr(o.out);
  QFile::remove(out);
  printer.print_to_pdf(out);
  Report report;
  if (!read_report(o.report, report, printer)) return kFileError;
  print_errors(report, stderr);
  if (const int code = print_report(report, printer); code != kOk) return code;
  if (!QFileInfo(out).isFile()) return fail("the report prints nothing: no PDF was written", kOutputError);
  return kOk;
}

int print_on_printer(const Options& o) {
  QtPrinterDevice printer;
  if (!o.printer.empty()) {
    if (!printer.select_printer(qstr(o.printer)))
      return fail("there is no printer named '" + o.printer + "'", kOutputError);
  } else if (!printer.printer_available()) {
    return fail("no printer is available", kOutputError);
  }
  Report report;
  if (!read_report(o.report, report, printer)) return kFileError;
  print_errors(report, stderr);
  return print_report(report, printer);
}

std::vector<int> pages_to_draw(const Options& o, const Report& report) {
  std::vector<int> pages;
  if (!names_every_page(o.out)) return {o.page};
  for (int p = 1; p <= report.page_count(); ++p) pages.push_back(p);
  return pages;
}

int write_png(const Options& o) {
  StandInPrinter stand_in;
  Report report;
  if (!read_report(o.report, report, stand_in)) return kFileError;
  print_errors(report, stderr);
  if (o.page > report.page_count())
    return fail("the report has " + std::to_string(report.page_count()) + " page(s)", kUsage);
  QtSheetSurface sheet(kSheetDpi, 1);
  sheet.resize_twips(report.paper_width / o.zoom, report.paper_height / o.zoom);
  sheet.set_scale(1, 1, report.page_width(), report.page_height());
  const std::vector<int> pages = pages_to_draw(o, report);
  ProgressLine progress("drawing page");
  for (size_t k = 0; k < pages.size(); ++k) {
    progress.update(static_cast<int64_t>(k), static_cast<int64_t>(pages.size()));
    PVW_printpag(report, pages[k], o.zoom, sheet);
    const std::string file = page_file_name(o.out, pages[k]);
    QImageWriter writer(qstr(file), "png");
    if (!writer.write(sheet.image()))
      return fail("cannot write " + file + ": " + writer.errorString().toStdString(), kOutputError);
  }
  return kOk;
}

// Qt's remarks about the session's runtime folder mean nothing to a
// command-line renderer; everything else goes through.
QtMessageHandler qt_default_handler = nullptr;
void quiet_runtime_remarks(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (msg.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
  if (qt_default_handler != nullptr) qt_default_handler(type, context, msg);
}

// The PDF engine grows and drops large buffers page after page. With the C
// library's defaults every growth maps fresh memory from the kernel and
// every drop hands it back; keeping freed memory for reuse writes a long
// PDF about 1.5 times faster for a few megabytes more.
void keep_freed_memory() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void choose_platform() {
  const bool has_display = std::getenv("DISPLAY") != nullptr ||
                           std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!has_display) setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

}  // namespace

int run_qt_output(const Options& options, int argc, char** argv) {
  keep_freed_memory();
  choose_platform();
  qt_default_handler = qInstallMessageHandler(quiet_runtime_remarks);
  QGuiApplication app(argc, argv);
  switch (options.mode) {
    case Mode::Pdf: return write_pdf(options);
    case Mode::Png: return write_png(options);
    case Mode::Print: return print_on_printer(options);
    default: return kUsage;
  }
}

}  // namespace vurna::render
