#include "tools/render_output.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPageSize>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "output/output_file.h"
#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "tools/progress.h"
#include "tools/render_report.h"

namespace vurna::render {

namespace {

// PNG sheets are drawn as on a screen of this resolution.
constexpr double kSheetDpi = 96;

int fail(const std::string& what, int code) {
  std::fprintf(stderr, "vurna-render: %s\n", what.c_str());
  return code;
}

// Pictures that could not be drawn: the output is made, with a frame that
// says why where such a picture goes, and the reason is said here too.
void warn_pictures(const std::vector<std::string>& problems) {
  for (const std::string& p : problems) std::fprintf(stderr, "vurna-render: warning: %s\n", p.c_str());
}

QString qstr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Qt's page size of the same measure (a twip is 1/20 point).
QPageSize::PageSizeId page_size_id(const Paper& paper) {
  return QPageSize::id(QSizeF(paper.width / 20, paper.height / 20), QPageSize::Point);
}

// The job's name: the report file's name without its folder.
std::string job_name(const std::string& report) {
  if (report == "-") return "standard input";
  const size_t slash = report.rfind('/');
  return slash == std::string::npos ? report : report.substr(slash + 1);
}

template <class Device>
int print_report(const Report& report, Device& printer, const Options& o) {
  if (chosen_pages(o.choice, report.page_count()).empty())
    return fail("--pages selects none of the report's " + std::to_string(report.page_count()) +
                    " page(s)",
                kUsage);
  AcceptingPrinterDialog dialog;
  ProgressLine progress("printing page");
  printer.set_print_choice(o.choice);
  printer.set_document_name(job_name(o.report()));
  const DialogOutcome outcome = print_job(report, printer, dialog, [&](int64_t done, int64_t all) {
    progress.update(done, all);
    return true;
  });
  if (outcome.kind != DialogOutcome::Accepted) return fail(outcome.description, kOutputError);
  return kOk;
}

// VURNA's own PDF writer draws the file.
int write_pdf(const Options& o) {
  QtPrinterDevice printer;
  printer.print_to_pdf(qstr(o.out), page_size_id(*o.paper));
  Report report;
  if (!read_report(o.report(), report, printer)) return kFileError;
  print_errors(report, stderr);
  const int code = print_report(report, printer, o);
  warn_pictures(printer.picture_problems());
  return code;
}

int print_on_printer(const Options& o) {
  QtPrinterDevice printer;
  if (!o.printer.empty()) {
    if (!printer.select_printer(qstr(o.printer))) return fail(printer.selection_refusal(), kOutputError);
  } else if (const std::string why = printer.use_default_printer(); !why.empty()) {
    return fail(why + (printer.queues_to_name() ? "; name one with --printer" : ""), kOutputError);
  }
  Report report;
  if (!read_report(o.report(), report, printer)) return kFileError;
  print_errors(report, stderr);
  const int code = print_report(report, printer, o);
  warn_pictures(printer.picture_problems());
  if (code != kOk) return code;
  const std::string job = printer.last_delivery().job;
  if (job.empty())
    return fail("the spooler gave no request id for the job on '" +
                    printer.qprinter().printerName().toStdString() + "'",
                kOutputError);
  std::printf("request id is %s (1 file(s))\n", job.c_str());
  return kOk;
}

std::vector<int> pages_to_draw(const Options& o, const Report& report) {
  std::vector<int> pages;
  if (!names_every_page(o.out)) return {o.page};
  for (int p = 1; p <= report.page_count(); ++p) pages.push_back(p);
  return pages;
}

// Encodes the image as PNG and puts it at file, complete or not at all.
bool save_png(const QImage& image, const std::string& file, std::string& error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    error = file + ": " + writer.errorString().toStdString();
    return false;
  }
  OutputFile out(file);
  const QByteArray& bytes = buffer.data();
  if (!out.write(bytes.constData(), static_cast<size_t>(bytes.size())) || !out.commit()) {
    error = out.error();
    return false;
  }
  return true;
}

int write_png(const Options& o) {
  StandInPrinter stand_in(o.paper->width, o.paper->height);
  Report report;
  if (!read_report(o.report(), report, stand_in)) return kFileError;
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
    std::string error;
    if (!save_png(sheet.image(), page_file_name(o.out, pages[k]), error))
      return fail("cannot write " + error, kOutputError);
  }
  warn_pictures(sheet.picture_problems());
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

}  // namespace

int run_qt_output(const Options& options, int argc, char** argv) {
  keep_freed_memory();
  // Nothing here shows on a screen: the offscreen platform always, so that a
  // stale or unreachable display cannot stop the job.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qt_default_handler = qInstallMessageHandler(quiet_runtime_remarks);
  int qt_argc = 1;
  QGuiApplication app(qt_argc, argv);
  (void)argc;
  switch (options.mode) {
    case Mode::Pdf: return write_pdf(options);
    case Mode::Png: return write_png(options);
    case Mode::Print: return print_on_printer(options);
    default: return kUsage;
  }
}

}  // namespace vurna::render
