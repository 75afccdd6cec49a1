// Drawing a page whatever the report throws at it: 10,000 uses of one small
// picture (on the sheet, and how often the PDF embeds it) and 200,000
// distinct font names on page 1, the first drawing and the ones after it.
//
//   draw_bench [RUNS]
//
// prints
//   pictures: first F ms median M ms; pdf P ms, I images, B bytes
//   font-names: first F ms median M ms
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "report/command.h"

namespace vurna::bench {
namespace {

constexpr int kPictureUses = 10000;
constexpr int kFontNames = 200000;

std::unique_ptr<Report> report_of(const std::function<void(const std::function<void(const std::string&)>&)>& commands) {
  auto report = std::make_unique<Report>();
  StandInPrinter printer;
  report->RPT_start(210, 297, "VERTICAL");
  report->paper_width = printer.page_width_twips();
  report->paper_height = printer.page_height_twips();
  int32_t n = 0;
  commands([&](const std::string& c) { PVW_command(*report, printer, ++n, c); });
  return report;
}

// A logo of about 5 KB as PNG.
QString write_logo(const QTemporaryDir& dir) {
  QImage logo(120, 60, QImage::Format_RGB32);
  logo.fill(QColor(20, 60, 140));
  QRandomGenerator random(7);
  for (int i = 0; i < 700; ++i)
    logo.setPixel(random.bounded(120), random.bounded(60), qRgb(250, 200, random.bounded(256)));
  const QString path = dir.filePath("logo.png");
  logo.save(path);
  return path;
}

double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The first drawing of page 1 and the median of runs more, in ms.
std::pair<double, double> draw_times(const Report& report, int runs) {
  QtSheetSurface sheet(96, 1);
  sheet.resize_twips(report.paper_width, report.paper_height);
  sheet.set_scale(1, 1, report.page_width(), report.page_height());
  std::vector<double> times;
  for (int k = 0; k <= runs; ++k) {
    QElapsedTimer t;
    t.start();
    PVW_printpag(report, 1, 1, sheet);
    (void)sheet.image();  // painting is over
    times.push_back(ms_since(t));
  }
  const double first = times.front();
  times.erase(times.begin());
  std::sort(times.begin(), times.end());
  return {first, times[times.size() / 2]};
}

int count_of(const QByteArray& bytes, const char* what) {
  int n = 0;
  for (qsizetype at = bytes.indexOf(what); at >= 0; at = bytes.indexOf(what, at + 1)) ++n;
  return n;
}

// Draws a page with a picture and a line of text once, so that the
// toolkit's own first-use costs (its image reader plug-in, its font
// database) are not counted.
void warm_up(const QTemporaryDir& dir) {
  QImage other(8, 8, QImage::Format_RGB32);
  other.fill(Qt::red);
  const QString path = dir.filePath("warm.png");
  other.save(path);
  const auto report = report_of([&](const auto& command) {
    command("PICTURE(" + path.toStdString() + ")");
    command("PRINT(warm)");
  });
  draw_times(*report, 1);
}

void pictures(int runs) {
  QTemporaryDir dir;
  warm_up(dir);
  const std::string logo = write_logo(dir).toStdString();
  const auto report = report_of([&](const auto& command) {
    for (int i = 0; i < kPictureUses; ++i) {
      command("GOTOXY(" + std::to_string(1 + (i % 100) * 2) + "," + std::to_string(1 + (i / 100) * 3) + ")");
      command("PICTURE(" + logo + ")");
    }
  });
  const auto [first, median] = draw_times(*report, runs);
  const QString pdf = dir.filePath("logos.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  QElapsedTimer t;
  t.start();
  const bool printed = print_job(*report, printer, dialog).kind == DialogOutcome::Accepted;
  const double pdf_ms = ms_since(t);
  QFile file(pdf);
  if (!printed || !file.open(QIODevice::ReadOnly)) {
    std::printf("pictures: failed to write the PDF\n");
    return;
  }
  const QByteArray bytes = file.readAll();
  std::printf("pictures: first %.1f ms median %.1f ms; pdf %.0f ms, %d images, %lld bytes\n", first,
              median, pdf_ms, count_of(bytes, "/Subtype /Image"),
              static_cast<long long>(bytes.size()));
}

void font_names(int runs) {
  const auto report = report_of([](const auto& command) {
    for (int i = 0; i < kFontNames; ++i) {
      command("SETFONTNAME(NoSuchFont" + std::to_string(i) + ")");
      command("PRINT(line " + std::to_string(i) + ")");
    }
  });
  const auto [first, median] = draw_times(*report, runs);
  std::printf("font-names: first %.1f ms median %.1f ms (%d items on page 1)\n", first, median,
              report->item_count());
}

}  // namespace
}  // namespace vurna::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 5;
  vurna::bench::pictures(runs);
  vurna::bench::font_names(runs);
  return 0;
}
