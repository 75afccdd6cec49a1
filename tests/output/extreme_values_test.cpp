// No report can hang: every command with the most extreme argument values a
// client can send is drawn on the sheet and printed to a PDF. The bound is
// the test's time limit in ctest, generous on purpose: a loop that a
// client's number drives would take hours, not seconds.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/report_printer.h"
#include "output/sheet_renderer.h"
#include "tests/output/pdf_tools.h"
#include "report/command.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// The values put in place of X: both signs of the largest double and of the 32-bit integer limits,
// 32768 (one past 16 bits), a billion, the smallest normal double, zero, a fraction, and a
// fractional value one past 32-bit unsigned.
const char* const kValues[] = {"1e308",       "-1e308", "2147483647", "-2147483648", "32768",
                               "1e9",         "-1e9",   "1e-308",     "0",           "0.5",
                               "4294967296.5"};

// Each row puts the value X into the commands of one case.
struct Row {
  const char* name;
  std::vector<std::string> commands;
};

// Twelve rows, so each test run builds 132 reports; the picture path is passed in because the PNG
// is written at run time.
std::vector<Row> rows(const std::string& picture) {
  return {
      {"skip", {"PRINT(top)", "SKIP(X)", "PRINT(after)"}},
      {"goto then print", {"GOTOXY(X,X)", "PRINT(text at the edge)", "SKIP(X)"}},
      {"printat", {"PRINTAT(X,text)", "PRINTAT(X,)"}},
      {"printto", {"PRINTTO(X,text)"}},
      {"line", {"GOTOXY(1,1)", "LINE(X,X)", "LINE(X,1)", "LINE(1,X)"}},
      {"box", {"GOTOXY(X,1)", "BOX(X,X)", "BOX(1,X)"}},
      {"line width", {"SETLINEWIDTH(X)", "LINE(80,60)", "BOX(1,1)", "LINE(X,X)"}},
      {"font size", {"SETFONTSIZE(X)", "PRINT(abc)", "PRINTTO(40,abc)", "SKIP(3)"}},
      {"picture", {"GOTOXY(X,X)", "PICTURE(" + picture + ")", "GOTOXY(1,1)",
                   "PICTURE(" + picture + ")"}},
      {"pages", {"PRINT(a)", "PAGE", "SKIP(X)", "PAGE", "SETFONTSIZE(X)", "PRINT(b)"}},
      {"page set-up", {"SETPAGE(X,X,VERTICAL)", "PRINT(a)", "LINE(X,X)", "SKIP(X)"}},
      {"landscape page set-up", {"SETPAGE(X,60,HORIZONTAL)", "GOTOXY(X,X)", "BOX(1,1)"}},
  };
}

Report build(const std::vector<std::string>& commands, const std::string& value) {
  Report report;
  StandInPrinter printer;
  report.paper_width = printer.page_width_twips();
  report.paper_height = printer.page_height_twips();
  report.RPT_start(80, 60, "VERTICAL");
  int32_t n = 0;
  for (std::string c : commands) {
    // The search resumes after the inserted text, so "LINE(X,X)" with "1e9" becomes
    // "LINE(1e9,1e9)" in two replacements, and the inserted text is never searched again.
    for (size_t at = c.find('X'); at != std::string::npos; at = c.find('X', at + value.size()))
      c.replace(at, 1, value);
    PVW_command(report, printer, ++n, c);
  }
  return report;
}

}  // namespace

// Each report is drawn page by page at zoom 1 and 3.5, then printed to a PDF whose page count must
// match the report's.
TEST(ExtremeValues, EveryCommandDrawsAndPrintsInBoundedTime) {
  TempFolder dir;
  const QString png = qt_path(dir, QStringLiteral("logo.png"));
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(png));
  const QString pdf = qt_path(dir, QStringLiteral("extreme.pdf"));
  for (const Row& row : rows(png.toStdString())) {
    for (const char* value : kValues) {
      SCOPED_TRACE(std::string(row.name) + " with " + value);
      const Report report = build(row.commands, value);
      for (double zoom : {1.0, 3.5}) {
        QtSheetSurface sheet(96, 1);
        // The surface is the paper's size divided by the zoom, so at 3.5 it holds under a third of
        // the paper in each direction.
        sheet.resize_twips(report.paper_width / zoom, report.paper_height / zoom);
        sheet.set_scale(1, 1, report.page_width(), report.page_height());
        for (int32_t p = 1; p <= report.page_count(); ++p) {
          // Each page must come back with the label page_label gives for it, so no extreme value
          // may change the page count during drawing.
          EXPECT_EQ(PVW_printpag(report, p, zoom, sheet), page_label(p, report.page_count()));
          EXPECT_FALSE(sheet.image().isNull());
        }
      }
      QtPrinterDevice printer;
      // Every case writes the same PDF path, so the page count below reads only the file this
      // print wrote.
      printer.print_to_pdf(pdf);
      AcceptingPrinterDialog dialog;
      // An assert rather than an expect: after a refused print the file on disk would not be this
      // report's.
      ASSERT_EQ(RPT_printall(report, printer, dialog).kind, DialogOutcome::Accepted);
      EXPECT_EQ(pdf_pages(pdf).size(), static_cast<size_t>(report.page_count()));
    }
  }
}
