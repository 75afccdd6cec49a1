// Text measured and drawn one way on the sheet and on paper: tabs, letters
// with combining marks, font names by the thousand and lines far longer
// than a page is wide.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>
#include <cstring>

#include "output/print_job.h"
#include "output/qt/qt_font_family.h"
#include "output/qt/qt_font_state.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "tests/output/pdf_tools.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// An A4 sheet at 96 DPI and the A4 page of a PDF, both scaled to the same
// 210 by 297 units.
struct A4Sheet : QtSheetSurface {
  A4Sheet() : QtSheetSurface(96, 1) {
    resize_twips(11906, 16838);
    set_scale(1, 1, 210, 297);
  }
};

struct A4Pdf : QtPrinterDevice {
  explicit A4Pdf(const QString& file) {
    print_to_pdf(file);
    set_scale(1, 1, 210, 297);
  }
};

// The columns that hold ink in the rows from top to bottom.
std::pair<int, int> ink_columns(const QImage& image, int top, int bottom) {
  int left = image.width(), right = -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != 0xffffff) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

}  // namespace

TEST(TextLine, ATabIsTheSameGapOnTheSheetAndOnPaper) {
  TempFolder dir;
  A4Sheet sheet;
  A4Pdf paper(qt_path(dir, "tab.pdf"));
  for (DrawingTarget* t : {static_cast<DrawingTarget*>(&sheet), static_cast<DrawingTarget*>(&paper)}) {
    t->set_font_name("Arial");
    t->set_font_size(10);
  }
  const double space = sheet.text_width(" ");
  const struct {
    const char* text;
    double stops;  // the width in tab stops of eight spaces
  } cases[] = {{"\t", 1}, {"\t\t", 2}, {"a\t", 1}, {"abcdefghijklmnopq\t", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const double on_sheet = sheet.text_width(c.text), on_paper = paper.text_width(c.text);
    EXPECT_NEAR(on_sheet, on_paper, 0.01 * on_paper);
    if (c.stops > 0) {
      EXPECT_NEAR(on_sheet, c.stops * 8 * space, 0.01 * on_sheet);
    }
    // A tab ends on a stop past its text.
    const double stops = on_sheet / (8 * space);
    EXPECT_NEAR(stops, std::round(stops), 0.01);
    EXPECT_GT(on_sheet, sheet.text_width(std::string(c.text).substr(0, std::strlen(c.text) - 1)));
  }
}

TEST(TextLine, AnAmountWithATabEndsAtItsColumn) {
  // PRINTTO(100,...) ends at column 100, which is pixel 99 * 794 / 210.
  const Report report = build_report({"GOTOXY(1,20)", "PRINTTO(100,Total\t12.50)"});
  A4Sheet sheet;
  PVW_printpag(report, 1, 1, sheet);
  const auto [left, right] = ink_columns(sheet.image(), 60, 110);
  const double column = 99 * sheet.image().width() / 210.0;
  EXPECT_NEAR(right, column, 3);
  // The tab stands between the words: the amount starts a stop's worth
  // right of "Total".
  EXPECT_LT(left, column - sheet.text_width("Total\t") * sheet.image().width() / 210.0 + 3);
}

TEST(TextLine, AnAmountWithATabEndsAtItsColumnOnPaper) {
  TempFolder dir;
  const QString pdf = qt_path(dir, "amount.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  // The page (1, 1)-(80, 60) on the whole of an A4 page: column 60 lies at
  // 59 / 79 of its 595 points.
  const Report report = build_report({"GOTOXY(1,20)", "PRINTTO(60,Total\t12.50)"});
  ASSERT_EQ(print_job(report, printer, dialog).kind, DialogOutcome::Accepted);
  const auto words = pdf_words(pdf);
  const PdfWord* amount = find_word(words, "12.50");
  ASSERT_NE(amount, nullptr);
  EXPECT_NEAR(amount->x_max, 59.0 / 79 * 595.28, 2);
}

TEST(TextLine, ACombiningMarkSitsOnItsLetter) {
  TempFolder dir;
  const std::string composed = "e\u0301";  // e and a combining acute accent
  A4Sheet sheet;
  A4Pdf paper(qt_path(dir, "mark.pdf"));
  for (DrawingTarget* t : {static_cast<DrawingTarget*>(&sheet), static_cast<DrawingTarget*>(&paper)}) {
    t->set_font_name("Arial");
    t->set_font_size(40);
    SCOPED_TRACE(t == &sheet ? "sheet" : "paper");
    EXPECT_NEAR(t->text_width(composed), t->text_width("e"), 0.01 * t->text_width("e"));
  }
  // On the sheet the accent's ink lies over the letter, not beside it.
  const Report plain = build_report({"SETFONTSIZE(150)", "GOTOXY(10,10)", "PRINT(e)"});
  const Report marked =
      build_report({"SETFONTSIZE(150)", "GOTOXY(10,10)", "PRINT(" + composed + ")"});
  PVW_printpag(plain, 1, 1, sheet);
  const auto letter = ink_columns(sheet.image(), 0, 400);
  PVW_printpag(marked, 1, 1, sheet);
  const auto both = ink_columns(sheet.image(), 0, 400);
  ASSERT_GT(letter.second, letter.first);
  EXPECT_GE(both.first, letter.first - 2);
  EXPECT_LE(both.second, letter.second + 2);
}

TEST(TextLine, FontNamesAreAskedAboutABoundedNumberOfTimesPerDrawing) {
  QtFontFamilies families;
  const QString fallback = QtFontFamilies::fallback_family();
  const QString arial = families.family("Arial");  // an alias of an installed family
  ASSERT_NE(arial, fallback);
  families.start_drawing();
  for (size_t i = 0; i < QtFontFamilies::kNamesPerDrawing; ++i)
    EXPECT_EQ(families.family("NoSuchFont" + std::to_string(i)), fallback);
  // Names asked about in this drawing keep their answer; further names get
  // the family of unknown names without asking.
  EXPECT_EQ(families.family("NoSuchFont0"), fallback);
  EXPECT_EQ(families.family("Arial"), fallback);
  // An installed family is always found by its name, in any letter case.
  EXPECT_EQ(families.family("DejaVu Sans"), "DejaVu Sans");
  EXPECT_EQ(families.family("dejavu sans"), "DejaVu Sans");
  families.start_drawing();
  EXPECT_EQ(families.family("Arial"), arial);
}

TEST(TextLine, NamesOfOneFamilyShareOneFace) {
  QtFontState state;
  state.set_name("NoSuchFontA");
  const unsigned a = state.serial();
  state.set_name("NoSuchFontB");
  EXPECT_EQ(state.serial(), a) << "a second unknown name built the fallback face again";
  state.set_bold(true);
  const unsigned bold = state.serial();
  EXPECT_NE(bold, a);
  state.set_bold(false);
  EXPECT_EQ(state.serial(), a) << "the regular face was not kept";
}

TEST(TextLine, OnlyTheVisiblePartOfALongLineReachesThePaper) {
  TempFolder dir;
  const std::string line(1 << 20, 'x');
  const QString pdf = qt_path(dir, "long.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  // The right-aligned line starts within the printer's reach of positions.
  const Report report = build_report({"GOTOXY(10,10)", "PRINT(" + line + ")",
                                      "PRINTTO(70,y" + line.substr(0, 10000) + "END)"});
  ASSERT_EQ(print_job(report, printer, dialog).kind, DialogOutcome::Accepted);
  // A million glyphs would take megabytes; what fits across a page, a few
  // kilobytes.
  EXPECT_LT(QFile(pdf).size(), 200 * 1024);
  // The end of the right-aligned line is there, at its column.
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("xxxEND"), std::string::npos);
}

TEST(TextLine, TheEndOfALongLineLandsAtItsColumnOnTheSheet) {
  const std::string line(1 << 20, 'x');
  const Report report = build_report({"GOTOXY(1,20)", "PRINTTO(100," + line + ")"});
  A4Sheet sheet;
  PVW_printpag(report, 1, 1, sheet);
  const auto [left, right] = ink_columns(sheet.image(), 60, 110);
  EXPECT_LE(left, 1);  // the line comes in from the left edge
  EXPECT_NEAR(right, 99 * sheet.image().width() / 210.0, 3);
}
