// What the sheet shows is what the paper gets: the same reports drawn on the
// sheet at each zoom and printed to a PDF, the PDF rasterised at the
// sheet's resolution, and the ink of each text row compared.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <tuple>

#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "tests/output/palette_logo.h"
#include "tests/output/pdf_tools.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

constexpr double kSheetDpi = 96;

// Where the ink of a page begins and ends, across and down. An edge is the
// first (or last) row or column holding a quarter of the darkest row's or
// column's ink, so that the faint antialiased fringes, which two
// rasterisers draw differently, do not count.
struct Ink {
  int left = -1, right = -1, top = -1, bottom = -1;
  bool empty() const { return left < 0; }
};

std::pair<int, int> edges(const std::vector<double>& profile) {
  const double most = *std::max_element(profile.begin(), profile.end());
  if (most <= 0) return {-1, -1};
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(profile.size()); ++i)
    if (profile[static_cast<size_t>(i)] >= most / 4) {
      if (first < 0) first = i;
      last = i;
    }
  return {first, last};
}

Ink ink_in(const QImage& image) {
  std::vector<double> rows(static_cast<size_t>(image.height())), cols(static_cast<size_t>(image.width()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const double dark = (255 - qGray(image.pixel(x, y))) / 255.0;
      rows[static_cast<size_t>(y)] += dark;
      cols[static_cast<size_t>(x)] += dark;
    }
  Ink ink;
  std::tie(ink.top, ink.bottom) = edges(rows);
  std::tie(ink.left, ink.right) = edges(cols);
  return ink;
}

QImage sheet_page(const Report& report, double zoom) {
  QtSheetSurface sheet(kSheetDpi, 1);
  sheet.resize_twips(kA4WidthTwips / zoom, kA4HeightTwips / zoom);
  sheet.set_scale(1, 1, report.page_width(), report.page_height());
  PVW_printpag(report, 1, zoom, sheet);
  return sheet.image().convertToFormat(QImage::Format_RGB32);
}

// Page n of a PDF at the given resolution, in grey.
QImage pdf_page_image(const QString& pdf, int n, const QString& dpi) {
  const QString page = QString::number(n);
  const ProcessResult r = run_program("pdftoppm", {"-r", dpi, "-gray", "-f", page, "-l", page, pdf});
  return QImage::fromData(QByteArray::fromStdString(r.out), "PGM").convertToFormat(QImage::Format_RGB32);
}

// Prints the pages that choice selects (all by default) to the PDF.
void print_pdf(const Report& report, const QString& pdf, const PrintChoice& choice = {}) {
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  printer.set_print_choice(choice);
  AcceptingPrinterDialog dialog;
  EXPECT_EQ(print_job(report, printer, dialog).kind, DialogOutcome::Accepted);
}

QImage paper_page(const Report& report, double zoom, const QString& pdf) {
  print_pdf(report, pdf);
  return pdf_page_image(pdf, 1, QString::number(kSheetDpi / zoom, 'f', 4));
}

Report report_of(const std::vector<std::string>& commands) {
  Report report;
  StandInPrinter stand_in;
  report.RPT_start(80, 60, "VERTICAL");
  int32_t n = 0;
  for (const std::string& line : commands) PVW_command(report, stand_in, ++n, line);
  EXPECT_EQ(report.error_count(), 0);
  return report;
}

// Within 1 pixel and 0.5 % of the extent measured from the page's corner.
void expect_close(int sheet, int paper, const char* what) {
  EXPECT_LE(std::abs(sheet - paper), 1 + 0.005 * std::max(sheet, paper))
      << what << ": sheet " << sheet << ", paper " << paper;
}

// The start and end of the text (of its widest row), the top of the first
// row and the bottom of the last, each close.
void expect_close(const Ink& sheet, const Ink& paper) {
  expect_close(sheet.left, paper.left, "left of the ink");
  expect_close(sheet.right, paper.right, "right of the ink");
  expect_close(sheet.top, paper.top, "top of the ink");
  expect_close(sheet.bottom, paper.bottom, "bottom of the ink");
}

}  // namespace

TEST(PaperMatch, TextRowsLandWhereThePaperPutsThem) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::vector<std::string> commands;
  };
  auto flowing = [](const char* size, int lines) {
    std::vector<std::string> c{"SETPAGE(80,60,VERTICAL)", std::string("SETFONTSIZE(") + size + ")",
                               "GOTOXY(5,3)"};
    for (int i = 0; i < lines; ++i) c.push_back("PRINT(Total due Hamburgefonstiv)");
    c.push_back("SETFONTSIZE(10)");
    c.push_back("PRINTAT(5,Last row)");
    return c;
  };
  const std::vector<Case> cases = {
      {"60 lines of 9 pt", flowing("9", 60)},
      {"50 lines of 8 pt", flowing("8", 50)},
      {"30 lines of 11 pt", flowing("11", 30)},
      // Units past 16 bits: the paper puts them where the sheet does.
      {"a page of 100000 units",
       {"SETPAGE(100000,100000,VERTICAL)", "GOTOXY(10000,10000)", "PRINT(Total due)",
        "GOTOXY(50000,50000)", "PRINT(Centre)", "PRINTTO(90000,Right edge)"}},
      {"a box on a page of 100000 units",
       {"SETPAGE(100000,100000,VERTICAL)", "GOTOXY(10000,20000)",
        "BOX(90000,80000)"}},
      {"columns with PRINTAT and PRINTTO",
       {"SETPAGE(80,60,VERTICAL)", "SETFONTSIZE(9)", "GOTOXY(0,40)", "PRINTAT(7,Amount 1234.56)",
        "PRINTTO(70,Amount 1234.56)", "PRINTAT(7,Amount 1234.56)", "PRINTTO(70,Amount 1234.56)"}},
  };
  for (const Case& c : cases) {
    const Report report = report_of(c.commands);
    for (double zoom : {1.0, 2.0, 2.5, 3.5}) {
      SCOPED_TRACE(std::string(c.name) + " at zoom " + std::to_string(zoom));
      const QImage sheet = sheet_page(report, zoom);
      const QImage paper = paper_page(report, zoom, qt_path(dir, "p.pdf"));
      ASSERT_FALSE(paper.isNull());
      const Ink s = ink_in(sheet), p = ink_in(paper);
      ASSERT_FALSE(s.empty());
      ASSERT_FALSE(p.empty());
      expect_close(s, p);
    }
  }
}

TEST(PaperMatch, HugeFontsStayOnThePaper) {
  TempFolder dir;
  for (int size : {1100, 1638}) {
    SCOPED_TRACE(size);
    const Report report = report_of({"SETPAGE(80,60,HORIZONTAL)", "GOTOXY(1,1)",
                                     "SETFONTSIZE(" + std::to_string(size) + ")", "PRINT(W)"});
    // At 72 dots per inch a pixel is a point.
    const QImage paper = paper_page(report, 96.0 / 72, qt_path(dir, "huge.pdf"));
    const Ink ink = ink_in(paper);
    ASSERT_FALSE(ink.empty()) << "the letter is not on the page";
    // The letter's cell starts at the page's top-left corner: the top of a
    // capital W lies about a fifth of the size below it.
    EXPECT_GT(ink.top, 0.1 * size);
    EXPECT_LT(ink.top, 0.3 * size);
    EXPECT_LT(ink.left, 0.05 * size);
  }
}

TEST(PaperMatch, APageAloneIsPixelForPixelThatPageOfTheWholePrint) {
  TempFolder dir;
  // Underlined text when each page breaks, so that the page break's blank
  // leaves its mark; a line width set on page 1 for page 2.
  const Report report = report_of(
      {"SETPAGE(80,60,VERTICAL)", "SETFONTUNDERLINE(ON)", "SETLINEWIDTH(6)", "GOTOXY(5,5)",
       "PRINT(First page)", "PAGE", "SETFONTSIZE(16)", "PRINT(Second page)", "LINE(70,50)",
       "PAGE", "SETFONTUNDERLINE(OFF)", "GOTOXY(10,10)", "PRINT(Third page)", "BOX(60,40)"});
  const QString whole = qt_path(dir, "whole.pdf");
  print_pdf(report, whole);
  ASSERT_EQ(pdf_pages(whole).size(), 3u);
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const QString alone = qt_path(dir, QString("alone-%1.pdf").arg(p));
    print_pdf(report, alone, PrintChoice{{{p, p}}, 1, true});
    ASSERT_EQ(pdf_pages(alone).size(), 1u);
    const QImage in_whole = pdf_page_image(whole, p, "300");
    const QImage by_itself = pdf_page_image(alone, 1, "300");
    ASSERT_FALSE(in_whole.isNull());
    EXPECT_EQ(in_whole, by_itself);
  }
}

namespace {

// The darkness of all the ink of a page, in fully dark pixels.
double ink_amount(const QImage& image) {
  double dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += (255 - qGray(image.pixel(x, y))) / 255.0;
  return dark;
}

// The box around every pixel darker than a light grey.
Ink box_of(const QImage& image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) >= 200) continue;
      if (ink.empty()) ink = {x, x, y, y};
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.bottom = y;
    }
  return ink;
}

}  // namespace

TEST(PaperMatch, FontsStylesSizesAndPicturesOfEveryKindComeFromVurnasWriterAsOnTheSheet) {
  TempFolder dir;
  struct Case {
    std::string name;
    std::vector<std::string> commands;
    std::string text;  // what pdftotext must find; empty: no text
    std::vector<double> zooms = {1.0, 2.5};
    // Compared by the box around every darker pixel rather than by the rows
    // and columns that hold most ink (pictures, whose edges are thin lines
    // or soft).
    bool box = false;
  };
  std::vector<Case> cases;
  // Fonts with CFF outlines, in each style the family has.
  for (const char* family : {"Helvetica", "Times", "Courier"})
    for (const char* style : {"", "SETFONTBOLD(ON)", "SETFONTITALIC(ON)"})
      cases.push_back({std::string(family) + " " + (*style ? style : "regular"),
                       {"SETPAGE(80,60,VERTICAL)", "GOTOXY(5,5)", "SETFONTSIZE(30)",
                        std::string("SETFONTNAME(") + family + ")", style, "PRINT(Hamburg 1234)"},
                       "Hamburg 1234"});
  // A family of one upright face: its italic is slanted and its bold
  // emboldened, on the sheet and on paper alike.
  for (const char* style : {"SETFONTITALIC(ON)", "SETFONTBOLD(ON)"})
    cases.push_back({std::string("made up: ") + style,
                     {"SETPAGE(80,60,VERTICAL)", "GOTOXY(5,5)", "SETFONTSIZE(40)",
                      "SETFONTNAME(DejaVu Math TeX Gyre)", style, "PRINT(Hamburg)"},
                     "Hamburg"});
  cases.push_back({"1 point", {"SETPAGE(80,60,VERTICAL)", "GOTOXY(5,5)", "SETFONTSIZE(1)",
                               "PRINT(Tiny text of one point)"}, "Tiny"});
  // Drawn as outlines on the sheet at full size and on paper; its baseline
  // lies below the page, where text extraction does not look.
  cases.push_back({"2000 points", {"SETPAGE(80,60,VERTICAL)", "GOTOXY(1,1)", "SETFONTSIZE(2000)",
                                   "PRINT(W)"}, "", {1.0}});
  cases.push_back({"made up italic at 1100 points",
                   {"SETPAGE(80,60,VERTICAL)", "GOTOXY(1,1)", "SETFONTNAME(DejaVu Math TeX Gyre)",
                    "SETFONTITALIC(ON)", "SETFONTSIZE(1100)", "PRINT(H)"}, "", {1.0}});
  auto with = [](std::string picture) {
    return std::vector<std::string>{"SETPAGE(80,60,VERTICAL)", "GOTOXY(5,5)", std::move(picture)};
  };
  QImage photo(90, 60, QImage::Format_RGB32);
  photo.fill(QColor(40, 80, 160));
  QPainter(&photo).fillRect(20, 10, 30, 30, Qt::black);
  const QString jpeg = qt_path(dir, "photo.jpg");
  ASSERT_TRUE(photo.save(jpeg, "JPEG", 90));
  cases.push_back({"a picture that cannot be drawn", with("PICTURE(" VURNA_TEST_DATA "/landscape.VRN)"),
                   "landscape.VRN", {1.0, 2.5}, true});
  cases.push_back({"a palette PNG with transparency",
                   with("PICTURE(" + write_palette_logo(dir).toStdString() + ")"), "", {1.0, 2.5}, true});
  cases.push_back({"a JPEG", with("PICTURE(" + jpeg.toStdString() + ")"), "", {1.0, 2.5}, true});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> commands = c.commands;
    std::erase(commands, std::string());
    const Report report = report_of(commands);
    const QString pdf = qt_path(dir, "case.pdf");
    print_pdf(report, pdf);
    EXPECT_EQ(pdf_producer(pdf), "VURNA 1.0") << "not drawn by VURNA's own writer";
    const ProcessResult check = run_program("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    if (!c.text.empty()) {
      expect_fonts_embedded_subsets(pdf);
      EXPECT_NE(pdf_text(pdf).find(c.text), std::string::npos) << pdf_text(pdf);
    }
    for (double zoom : c.zooms) {
      SCOPED_TRACE("zoom " + std::to_string(zoom));
      const QImage sheet = sheet_page(report, zoom);
      const QImage paper = pdf_page_image(pdf, 1, QString::number(kSheetDpi / zoom, 'f', 4));
      ASSERT_FALSE(paper.isNull());
      const Ink s = c.box ? box_of(sheet) : ink_in(sheet), p = c.box ? box_of(paper) : ink_in(paper);
      ASSERT_FALSE(s.empty());
      ASSERT_FALSE(p.empty());
      expect_close(s, p);
      const double a = ink_amount(sheet), b = ink_amount(paper);
      EXPECT_NEAR(a, b, 0.15 * std::max(a, b) + 4) << "as much ink on the sheet as on paper";
    }
  }
}
