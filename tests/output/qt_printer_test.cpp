// The Qt printer: its page size without a printer, and what it puts on
// paper, printed to PDF files.
#include <gtest/gtest.h>

#include <QDir>

#include "output/qt/qt_printer_device.h"
#include "output/report_printer.h"
#include "tests/output/pdf_tools.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

constexpr double kA4WidthPt = 595.276, kA4HeightPt = 841.89;

DialogOutcome print_to_file(const Report& report, const QString& path) {
  QtPrinterDevice printer;
  printer.print_to_pdf(path);
  AcceptingPrinterDialog dialog;
  return RPT_printall(report, printer, dialog);
}

}  // namespace

TEST(QtPrinter, WithoutAPrinterThePageIsA4) {
  // These tests reach no spooler: the suite names a socket that does not
  // exist, so that printers on the machine cannot change what they see.
  ASSERT_TRUE(qEnvironmentVariable("CUPS_SERVER").startsWith("/nonexistent/"))
      << "CUPS_SERVER is '" << qEnvironmentVariable("CUPS_SERVER").toStdString()
      << "': run this test through ctest";
  QtPrinterDevice printer;
  EXPECT_FALSE(printer.printer_available());
  EXPECT_EQ(printer.orientation(), kPortrait);
  EXPECT_EQ(printer.page_width_twips(), 11906);
  EXPECT_EQ(printer.page_height_twips(), 16838);
  printer.set_orientation(kLandscape);
  EXPECT_EQ(printer.orientation(), kLandscape);
  EXPECT_EQ(printer.page_width_twips(), 16838);
  EXPECT_EQ(printer.page_height_twips(), 11906);
  EXPECT_FALSE(printer.select_printer("no-such-queue"));
  EXPECT_EQ(printer.default_refusal(), "") << "the default is not asked for until it is needed";
  EXPECT_EQ(printer.use_default_printer(), "no printer is available");
  EXPECT_EQ(printer.default_refusal(), "no printer is available");
  EXPECT_EQ(printer.page_width_twips(), 16838) << "the page size stays";
}

TEST(QtPrinter, PagesAndOrientationOfTheDocument) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> commands;
    size_t pages;
    bool landscape;
  } cases[] = {
      {"portrait with text on each page",
       {"SETPAGE(80,60,VERTICAL)", "PRINT(a)", "PAGE", "PRINT(b)", "PAGE", "PRINT(c)"}, 3, false},
      {"landscape with empty pages", {"SETPAGE(80,60,horizontal)", "PRINT(a)", "PAGE", "PAGE"}, 3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = qt_path(dir, "pages.pdf");
    ASSERT_EQ(print_to_file(build_report(c.commands), path).kind, DialogOutcome::Accepted);
    const std::vector<PdfPage> pages = pdf_pages(path);
    ASSERT_EQ(pages.size(), c.pages);
    for (const PdfPage& p : pages) {
      EXPECT_NEAR(p.width, c.landscape ? kA4HeightPt : kA4WidthPt, 1);
      EXPECT_NEAR(p.height, c.landscape ? kA4WidthPt : kA4HeightPt, 1);
    }
  }
}

TEST(QtPrinter, TextLandsAtWholeReportUnitsOnThePage) {
  TempFolder dir;
  const QString path = qt_path(dir, "positions.pdf");
  // 80 by 60 units over A4: a unit is 595.276 / 79 points across and
  // 841.89 / 59 down, and unit 1 is the page's edge.
  ASSERT_EQ(print_to_file(build_report({"GOTOXY(10.5,5)", "PRINT(Hello)", "GOTOXY(0,20)",
                                    "PRINTTO(40,Total)", "SETFONTNAME(Courier New)",
                                    "PRINTAT(60.5,Mono)"}),
                      path)
                .kind,
            DialogOutcome::Accepted);
  const auto words = pdf_words(path);
  const double ux = kA4WidthPt / 79, uy = kA4HeightPt / 59;
  const PdfWord* hello = find_word(words, "Hello");
  ASSERT_NE(hello, nullptr) << "words: " << words.size();
  EXPECT_NEAR(hello->x_min, (10 - 1) * ux, 1.0);  // 10.5 goes to 10
  EXPECT_NEAR(hello->y_min, (5 - 1) * uy, 2.0);   // the top of the line's cell
  const PdfWord* total = find_word(words, "Total");
  ASSERT_NE(total, nullptr);
  EXPECT_NEAR(total->x_max, (40 - 1) * ux, 1.0);
  const PdfWord* mono = find_word(words, "Mono");
  ASSERT_NE(mono, nullptr);
  EXPECT_NEAR(mono->x_min, (60 - 1) * ux, 1.0);
  // Courier New prints as a metric-compatible face: 0.6 em a character.
  EXPECT_NEAR(mono->x_max - mono->x_min, 4 * 0.6 * 10, 0.5);
}

TEST(QtPrinter, AnUnwritableFileIsReportedNotSwallowed) {
  const QString path = "/nonexistent-folder/vurna/out.pdf";
  const DialogOutcome got = print_to_file(build_report({"PRINT(a)"}), path);
  EXPECT_EQ(got.kind, DialogOutcome::Failed);
  EXPECT_NE(got.description.find("/nonexistent-folder/vurna/out.pdf"), std::string::npos)
      << got.description;
}
