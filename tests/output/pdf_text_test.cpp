// Text of every script printed by VURNA's own PDF writer, as a person
// checks a printout: the PDF is VURNA's (not handed to Qt's writer), its
// text extracts as the report wrote it, every font (those standing in for
// characters the report's font lacks too) is embedded as a subset, the
// file is sound, and the page shows the sheet's ink.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <string>
#include <vector>

#include "output/print_job.h"
#include "output/qt/qt_printer_device.h"
#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "report/page_setup.h"
#include "tests/output/pdf_tools.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// Sheet and paper are compared at this resolution, at zoom 1.
constexpr double kTextDpi = 144;

QImage sheet_of(const Report& report) {
  QtSheetSurface sheet(kTextDpi, 1);
  sheet.resize_twips(kA4WidthTwips, kA4HeightTwips);
  sheet.set_scale(1, 1, report.page_width(), report.page_height());
  PVW_printpag(report, 1, 1, sheet);
  return sheet.image().convertToFormat(QImage::Format_Grayscale8);
}

QImage paper_of(const QString& pdf) {
  const ProcessResult r =
      run_program("pdftoppm", {"-r", QString::number(kTextDpi), "-gray", "-f", "1", "-l", "1", pdf});
  return QImage::fromData(QByteArray::fromStdString(r.out), "PGM")
      .convertToFormat(QImage::Format_Grayscale8);
}

// Ink: a pixel darker than middle grey (or than a lighter grey).
bool inked(const QImage& image, int x, int y, int below = 128) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
         image.constScanLine(y)[x] < below;
}

// The ink pixels of a that have no mark of b within one pixel, all of a's,
// and where the first stray one is. Two rasterisers shade an edge's pixels
// differently, so a mark of b is a third of full ink.
struct Strays {
  int count = 0, ink = 0;
  QPoint first;
};

Strays strays_of(const QImage& a, const QImage& b) {
  Strays s;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!inked(a, x, y)) continue;
      ++s.ink;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = inked(b, x + dx, y + dy, 170);
      if (!near && s.count++ == 0) s.first = QPoint(x, y);
    }
  return s;
}

// The grey levels grey_around p, row by row.
std::string grey_around(const QImage& image, QPoint p) {
  std::string out;
  for (int y = p.y() - 1; y <= p.y() + 1; ++y) {
    for (int x = p.x() - 1; x <= p.x() + 1; ++x)
      out += std::to_string(x >= 0 && y >= 0 && x < image.width() && y < image.height()
                                ? image.constScanLine(y)[x] : 255) + " ";
    out += "/ ";
  }
  return out;
}

// The text with every run of white space as one blank, none at the ends.
std::string words_of(const std::string& text) {
  return QString::fromStdString(text).simplified().toStdString();
}

// The characters of a text in order, without white space and without the
// marks of direction that pdftotext puts grey_around right-to-left words.
std::string characters_of(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.remove(QRegularExpression(QStringLiteral("[\\s\\x{202A}-\\x{202E}]")));
  return s.toStdString();
}

// The fonts pdffonts lists, one line each.
QStringList pdf_fonts(const QString& pdf) {
  const ProcessResult r = run_program("pdffonts", {pdf});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
  return lines.mid(2);  // past the heading and its rule
}

struct ScriptCase {
  const char* name;
  const char* font;
  std::vector<std::string> lines;
  int fonts;  // font files embedded: the report's font and those standing in
  // Whether pdftotext -raw, which reads in the order drawn, reads the
  // words: not for right-to-left words (letter by letter) nor for lines in
  // two fonts (the PDF holds a line's glyphs font by font).
  bool read_in_order = true;
  const char* place = "PRINTAT(5,";  // how each line is placed
};

}  // namespace

TEST(PdfText, EveryScriptIsDrawnByVurnasWriterAndReadsAsWritten) {
  const ScriptCase cases[] = {
      {"Windows-1252 business text with tabs", "Arial",
       {"Invoice\t€ 1.234,56 – net", "“Quoted” ‘single’\t— • … ™", "Total\tdue\t€ 99,–"}, 1},
      // Measured as drawn: each line ends at column 75, tabs and all.
      {"Windows-1252 text flush right", "Arial", {"Net\t€ 1.234,56 – due", "“Total”\t€ 99,–"}, 1, true,
       "PRINTTO(75,"},
      {"shaped text flush right", "Arial", {"Hindi:\tनमस्ते", "Cafe\u0301\tx"}, 2, false, "PRINTTO(75,"},
      // Drawn as the sheet draws them (nothing, here), read as written.
      {"a soft hyphen and control characters", "Arial", {"Soft\u00ADhyphen and\x01" "control x\x7Fy"}, 1},
      {"combining marks", "Arial", {"Cafe\u0301 nai\u0308ve n\u0303o", "A\u030A and o\u0308"}, 1},
      {"Greek", "Arial", {"Καλημέρα κόσμε", "Τιμή: 42 €"}, 1},
      {"Cyrillic", "Arial", {"Добрый день", "Счёт № 17 — итого"}, 1},
      {"Hebrew", "Arial", {"שלום עולם", "חשבון מס׳ 17"}, 1, false},
      // Arial has no Arabic: the text engine picks a font that has (and
      // keeps Arial for the blanks).
      {"Arabic", "Arial", {"مرحبا بالعالم", "شكرا لكم"}, 2, false},
      {"Devanagari", "Arial", {"Hindi: नमस्ते दुनिया", "कि क्षि"}, 2, false},
      {"Thai", "Arial", {"Thai: สวัสดีชาวโลก", "น้ำ"}, 2, false},
      {"CJK", "Arial", {"CJK: 你好，世界", "こんにちは"}, 2, false},
  };
  TempFolder dir;
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> commands = {"SETPAGE(80,60,VERTICAL)",
                                         std::string("SETFONTNAME(") + c.font + ")",
                                         "SETFONTSIZE(14)", "GOTOXY(5,5)"};
    std::string written;
    for (const std::string& line : c.lines) {
      commands.push_back(c.place + line + ")");
      written += line + "\n";
    }
    const Report report = build_report(commands);
    const QString pdf = qt_path(dir, "text.pdf");
    QtPrinterDevice printer;  // hands the report to VURNA's writer, or to Qt's
    printer.print_to_pdf(pdf);
    AcceptingPrinterDialog dialog;
    const DialogOutcome outcome = print_job(report, printer, dialog);
    ASSERT_EQ(outcome.kind, DialogOutcome::Accepted) << outcome.description;

    const std::string info = run_program("pdfinfo", {pdf}).out;
    EXPECT_NE(info.find("Producer:        VURNA"), std::string::npos) << info;
    // Read as a person reads the page: every character, in the order written.
    EXPECT_EQ(characters_of(run_program("pdftotext", {pdf, "-"}).out), characters_of(written));
    // Left-to-right text in the order drawn: every blank a word break too
    // (pdftotext reads right-to-left words letter by letter in this order).
    if (c.read_in_order) {
      EXPECT_EQ(words_of(run_program("pdftotext", {"-raw", pdf, "-"}).out), words_of(written));
    }
    const ProcessResult check = run_program("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    const QStringList fonts = pdf_fonts(pdf);
    EXPECT_EQ(fonts.size(), c.fonts) << fonts.join('\n').toStdString();
    for (const QString& line : fonts) {
      const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
      ASSERT_GE(cols.size(), 7) << line.toStdString();
      const qsizetype n = cols.size();  // name type... encoding emb sub uni object ID
      EXPECT_EQ(cols[n - 5], "yes") << "not embedded: " << line.toStdString();
      EXPECT_EQ(cols[n - 4], "yes") << "not a subset: " << line.toStdString();
      EXPECT_TRUE(QRegularExpression("^[A-Z]{6}\\+").match(cols[0]).hasMatch()) << line.toStdString();
    }

    const QImage sheet = sheet_of(report), paper = paper_of(pdf);
    ASSERT_FALSE(paper.isNull());
    // The two round the page's size in pixels each their own way.
    ASSERT_LE(std::abs(sheet.width() - paper.width()), 1);
    ASSERT_LE(std::abs(sheet.height() - paper.height()), 1);
    const Strays on_paper = strays_of(paper, sheet), on_sheet = strays_of(sheet, paper);
    EXPECT_GT(on_sheet.ink, 100) << "the sheet shows no text";
    EXPECT_EQ(on_paper.count, 0) << "ink on paper away from the sheet's, of " << on_paper.ink << ", first at "
                                 << on_paper.first.x() << "," << on_paper.first.y() << ": paper "
                                 << grey_around(paper, on_paper.first) << " sheet " << grey_around(sheet, on_paper.first);
    EXPECT_EQ(on_sheet.count, 0) << "ink of the sheet missing on paper, of " << on_sheet.ink << ", first at "
                                 << on_sheet.first.x() << "," << on_sheet.first.y() << ": sheet "
                                 << grey_around(sheet, on_sheet.first) << " paper " << grey_around(paper, on_sheet.first);
  }
}
