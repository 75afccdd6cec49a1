// VURNA's own PDF writer against Qt's painter, the one the sheet draws with:
// the same reports printed by both, and the PDFs compared as a person would
// compare printouts: the pages rasterised (every edge of ink within a
// pixel), the text extracted with its layout, the fonts embedded as
// subsets, and the file's syntax.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <map>

#include "output/pdf/pdf_image.h"
#include "output/print_job.h"
#include "output/qt/pdf_printer_device.h"
#include "output/qt/qt_printer_device.h"
#include "tests/output/pdf_tools.h"
#include "tests/output/qt_painter_printer.h"
#include "report/report_file.h"
#include "tests/output/report_builder.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// Pages are compared at this resolution: a pixel is a third of a point.
constexpr int kCompareDpi = 216;

// Runs the whole print job through a dialog that always accepts, and fails when the outcome is
// anything but Accepted, printing its description. The ASSERT leaves only this helper, so callers
// go on after a failure unless they check for it themselves.
void print_with(const Report& report, PrinterDevice& printer) {
  AcceptingPrinterDialog dialog;
  const DialogOutcome outcome = print_job(report, printer, dialog);
  ASSERT_EQ(outcome.kind, DialogOutcome::Accepted) << outcome.description;
}

// The report printed by VURNA's writer into the PDF file.
void print_ours(const Report& report, const QString& path, QPageSize::PageSizeId paper) {
  // The device is told its file and paper before the job runs, so every page the job prints goes
  // into that PDF.
  PdfPrinterDevice printer;
  printer.print_to_pdf(path.toStdString(), paper);
  print_with(report, printer);
}

// pdftoppm renders the single page n (-f n -l n) in grey at 216 dpi. Given no output root, it
// writes a PGM to standard output, which is read back here. If the tool fails, the output is empty
// and the image is null, which the caller checks. For example, an A4 page of 595.28 points comes
// out about 1786 pixels wide.
QImage page_image(const QString& pdf, int page) {
  const QString n = QString::number(page);
  const ProcessResult r = run_program(
      "pdftoppm", {"-r", QString::number(kCompareDpi), "-gray", "-f", n, "-l", n, pdf});
  return QImage::fromData(QByteArray::fromStdString(r.out), "PGM")
      .convertToFormat(QImage::Format_Grayscale8);
}

// Ink: a pixel darker than middle grey.
bool ink(const QImage& image, int x, int y) {
  // A pixel outside the image counts as no ink, so the neighbour scan below may look one pixel
  // past any edge without a check of its own.
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
         image.constScanLine(y)[x] < 128;
}

// The ink pixels of a that have no ink of b within one pixel.
int ink_beyond_a_pixel(const QImage& a, const QImage& b) {
  // For each ink pixel of a, this looks at the 3×3 block around the same place in b, and the loops
  // stop at the first ink found. At 216 dpi that allows a third of a point of difference. It is
  // one-sided: ink in b with nothing in a is not counted, which is why the caller runs it both
  // ways.
  int stray = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!ink(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = ink(b, x + dx, y + dy);
      stray += near ? 0 : 1;
    }
  return stray;
}

// Used only to ask whether a page has any ink at all.
int ink_count(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += ink(image, x, y) ? 1 : 0;
  return n;
}

// Prints the same report twice, once with VURNA's writer and once with Qt's painter, into a folder
// removed after the test. It then checks our file's syntax and fonts, compares the extracted text,
// compares page counts and sizes, and compares each page's pixels in both directions.
void expect_same_print(const Report& report, QPageSize::PageSizeId paper = QPageSize::A4) {
  TempFolder dir;
  const QString ours = qt_path(dir, "ours.pdf"), qt = qt_path(dir, "qt.pdf");
  print_ours(report, ours, paper);
  {
    QtPainterPrinter printer(qt, paper);
    print_with(report, printer);
  }

  // Only VURNA's file is held to qpdf's check and to the font rules. Qt's file serves as the
  // reference for text and pixels.
  const ProcessResult check = run_program("qpdf", {"--check", ours});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  expect_fonts_embedded_subsets(ours);
  // pdftotext -layout keeps each word's place on the line, so this compares layout as well as
  // words.
  EXPECT_EQ(pdf_text(ours), pdf_text(qt));

  const std::vector<PdfPage> ours_pages = pdf_pages(ours), qt_pages = pdf_pages(qt);
  // Stopping here when the counts differ keeps the indexing of qt_pages below in range.
  ASSERT_EQ(ours_pages.size(), qt_pages.size());
  for (size_t p = 0; p < ours_pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    // Sizes are in points and must agree within a hundredth of a point.
    EXPECT_NEAR(ours_pages[p].width, qt_pages[p].width, 0.01);
    EXPECT_NEAR(ours_pages[p].height, qt_pages[p].height, 0.01);
    // pdftoppm counts pages from 1.
    const QImage a = page_image(ours, static_cast<int>(p + 1));
    const QImage b = page_image(qt, static_cast<int>(p + 1));
    // Only a is checked for null. A null b has size 0×0 and fails the size check that follows.
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    // Both pages blank or both inked. Two blank pages also pass the stray checks, so this keeps
    // the case in plain sight.
    EXPECT_EQ(ink_count(a) == 0, ink_count(b) == 0);
    EXPECT_EQ(ink_beyond_a_pixel(a, b), 0) << "ink of VURNA's PDF away from Qt's painter's";
    EXPECT_EQ(ink_beyond_a_pixel(b, a), 0) << "ink of Qt's painter's PDF missing from VURNA's";
  }
}

// A value from read_report_file means an error. EXPECT rather than ASSERT returns the report all
// the same, and the failure names the file.
Report file_report(const std::string& path) {
  Report report;
  StandInPrinter stand_in;
  EXPECT_FALSE(read_report_file(path, report, stand_in).has_value()) << path;
  return report;
}

}  // namespace

TEST(PdfPrinter, ReportFilesPrintAsOnTheQtPrinter) {
  // The five report files are checked one by one, each marked by its path in any failure.
  for (const char* file : {VURNA_TEST_DATA "/landscape.VRN", VURNA_TEST_DATA "/three_pages.VRN",
                           VURNA_EXAMPLES_DIR "/invoice.VRN", VURNA_EXAMPLES_DIR "/listing.VRN",
                           VURNA_EXAMPLES_DIR "/errors.VRN"}) {
    SCOPED_TRACE(file);
    expect_same_print(file_report(file));
  }
}

TEST(PdfPrinter, EveryCommandPrintsAsOnTheQtPrinter) {
  // One report with every command. It draws a line and a box running far past the 80 by 60 page,
  // prints characters beyond ASCII, and uses a line width of 12 before going back to 1.
  expect_same_print(build_report(
      {"SETPAGE(80,60,VERTICAL)", "SETFONTNAME(Liberation Serif)", "SETFONTSIZE(12)",
       "GOTOXY(5,3)", "PRINT(Plain serif text, 12 points)", "SETFONTBOLD(ON)", "PRINT(Bold line)",
       "SETFONTITALIC(ON)", "PRINT(Bold and italic)", "SETFONTBOLD(OFF)", "PRINT(Italic only)",
       "SETFONTITALIC(OFF)", "SETFONTUNDERLINE(ON)", "PRINT(Underlined words here)",
       "SETFONTUNDERLINE(OFF)", "SETFONTNAME(Liberation Mono)", "SETFONTSIZE(9)",
       "PRINTAT(40,Right column)", "PRINTTO(75,Flush right 1234.56)", "SKIP(2)",
       "PRINT(Après la pluie · Grüße ±½)", "GOTOXY(5,30)", "LINE(75,30)", "SETLINEWIDTH(12)",
       "LINE(75,40)", "GOTOXY(10,42)", "BOX(40,55)", "SETLINEWIDTH(1)", "GOTOXY(45,42)",
       "BOX(70,50)", "PAGE", "SETFONTNAME(Liberation Sans)", "PRINT(Second page)",
       "GOTOXY(-10,-10)", "LINE(200,200)", "GOTOXY(50,5)", "BOX(500,-20)"}));
}

TEST(PdfPrinter, FontSizesPrintAsOnTheQtPrinter) {
  // Sizes from 1 to 400 points, fractional ones included, all on one page.
  expect_same_print(build_report({"SETPAGE(80,60,VERTICAL)", "GOTOXY(2,2)", "SETFONTSIZE(1)",
                                  "PRINT(One point)", "SETFONTSIZE(2.5)", "PRINT(Two and a half)",
                                  "SETFONTSIZE(7.5)", "PRINT(Seven and a half)", "SETFONTSIZE(10.5)",
                                  "PRINT(Ten and a half)", "SETFONTSIZE(33)", "PRINT(Thirty-three)",
                                  "SETFONTSIZE(100)", "PRINT(Big)", "SETFONTSIZE(400)",
                                  "PRINT(W)"}));
  // The largest size drawn as text rather than outlines.
  expect_same_print(build_report({"SETPAGE(80,60,HORIZONTAL)", "GOTOXY(1,1)", "SETFONTSIZE(1000)",
                                  "PRINT(Wg)"}));
}

TEST(PdfPrinter, PapersAndPageShapesPrintAsOnTheQtPrinter) {
  // Each case pairs a paper with a page shape. The SETPAGE numbers set the report's own units
  // across that paper.
  struct Case {
    const char* name;
    QPageSize::PageSizeId paper;
    const char* setpage;
  } cases[] = {
      {"Letter, portrait", QPageSize::Letter, "SETPAGE(80,60,VERTICAL)"},
      {"Legal, landscape", QPageSize::Legal, "SETPAGE(80,60,HORIZONTAL)"},
      {"A5, an odd scale", QPageSize::A5, "SETPAGE(37,91,VERTICAL)"},
      {"A3, landscape, a fine scale", QPageSize::A3, "SETPAGE(1000,700,HORIZONTAL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_print(build_report({c.setpage, "GOTOXY(1,1)", "PRINT(Top left corner)",
                                    "LINE(30,30)", "BOX(10,20)", "PRINTTO(36,Right)"}),
                      c.paper);
  }
}

namespace {

// The pictures of every kind, written into dir: name and file.
std::vector<std::pair<std::string, QString>> write_pictures(const TempFolder& dir) {
  // Each image is filled first (transparent, white or full grey 255) so that only the two
  // rectangles painted below are ink.
  QImage alpha(60, 40, QImage::Format_ARGB32);
  alpha.fill(Qt::transparent);
  QImage rgb(50, 30, QImage::Format_RGB32);
  rgb.fill(Qt::white);
  QImage gray(30, 30, QImage::Format_Grayscale8);
  gray.fill(255);
  // The same two rectangles go on each image. On the grayscale image the blue one becomes a grey.
  for (QImage* image : {&alpha, &rgb, &gray}) {
    QPainter p(image);
    p.fillRect(4, 4, 16, 20, Qt::black);
    p.fillRect(22, 8, 6, 18, QColor(20, 40, 160));
  }
  // The order counts: the first four entries are saved below by index. The last three are fixed
  // files in the test data.
  std::vector<std::pair<std::string, QString>> files = {
      {"png_alpha", qt_path(dir, "alpha.png")}, {"jpeg", qt_path(dir, "photo.jpg")},
      {"bmp", qt_path(dir, "plain.bmp")},       {"gray_png", qt_path(dir, "gray.png")},
      {"gif", VURNA_TEST_DATA "/mark.gif"},      {"cmyk_jpeg", VURNA_TEST_DATA "/cmyk.jpg"},
      // EXIF turns it a quarter: its pixels go in, turned as Qt turns them.
      {"turned_jpeg", VURNA_TEST_DATA "/turned.jpg"}};
  // PNG and BMP are chosen by the file's extension. The RGB image is saved twice, as a JPEG at
  // quality 95 and as a BMP.
  EXPECT_TRUE(alpha.save(files[0].second));
  EXPECT_TRUE(rgb.save(files[1].second, "JPEG", 95));
  EXPECT_TRUE(rgb.save(files[2].second));
  EXPECT_TRUE(gray.save(files[3].second));
  return files;
}

// pdfimages -list's rows: type, colour, encoding and object number each.
struct ImageRow {
  std::string type, color, encoding, object;
};
// Skips pdfimages' first two lines, the heading and its rule. Rows split into fewer than 11 fields
// are dropped, so the column indexes below always exist.
std::vector<ImageRow> pdf_image_rows(const QString& pdf) {
  const ProcessResult r = run_program("pdfimages", {"-list", pdf});
  std::vector<ImageRow> rows;
  const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
  for (qsizetype i = 2; i < lines.size(); ++i) {
    // page num type width height color comp bpc enc interp object ID ...
    const QStringList c = lines[i].split(' ', Qt::SkipEmptyParts);
    if (c.size() >= 11)
      rows.push_back({c[2].toStdString(), c[5].toStdString(), c[8].toStdString(), c[10].toStdString()});
  }
  return rows;
}

}  // namespace

TEST(PdfPrinter, PicturesPrintAsOnTheQtPrinterEachEmbeddedOnce) {
  TempFolder dir;
  const auto files = write_pictures(dir);
  // The seven pictures are placed side by side, x = 2, 13, 24 and so on to 68, each 11 to the
  // right of the last.
  std::vector<std::string> commands = {"SETPAGE(80,60,VERTICAL)"};
  int x = 2;
  for (const auto& [name, file] : files) {
    commands.push_back("GOTOXY(" + std::to_string(x) + ",2)");
    commands.push_back("PICTURE(" + file.toStdString() + ")");
    x += 11;
  }
  // One picture drawn forty times on page 1, partly beyond the page's edge,
  // and again on page 2: still one image in the file.
  for (int i = 0; i < 40; ++i) {
    commands.push_back("GOTOXY(" + std::to_string(2 + (i % 10) * 8) + "," + std::to_string(20 + (i / 10) * 10) + ")");
    commands.push_back("PICTURE(" + files[0].second.toStdString() + ")");
  }
  commands.insert(commands.end(), {"PRINT(After the pictures)", "PAGE", "GOTOXY(10,10)",
                                   "PICTURE(" + files[0].second.toStdString() + ")",
                                   "PICTURE(" + files[1].second.toStdString() + ")"});
  const Report report = build_report(commands);
  // No errors means every picture file was read, so none of them is left out of the comparison.
  ASSERT_EQ(report.error_count(), 0);
  expect_same_print(report);

  // A second print of the report, made to list its images. expect_same_print wrote its files in a
  // folder of its own.
  const QString ours = qt_path(dir, "ours.pdf");
  print_ours(report, ours, QPageSize::A4);
  // Keyed by object number, so an image that pdfimages lists once for each time it is drawn counts
  // only once.
  std::map<std::string, ImageRow> images;  // by object number
  int masks = 0;
  for (const ImageRow& row : pdf_image_rows(ours)) {
    if (row.type == "image") images.emplace(row.object, row);
    masks += row.type == "smask" ? 1 : 0;
  }
  // Seven pictures give seven image objects, although the first is drawn 42 times over two pages.
  EXPECT_EQ(images.size(), files.size()) << "each picture once, however often drawn";
  EXPECT_GT(masks, 0) << "transparency kept as a soft mask";
  int jpegs = 0, cmyk = 0;
  for (const auto& [object, row] : images) {
    jpegs += row.encoding == "jpeg" ? 1 : 0;
    cmyk += row.color == "cmyk" && row.encoding == "jpeg" ? 1 : 0;
  }
  // The upright RGB JPEG and the CMYK JPEG. The turned JPEG goes in as pixels, so its encoding is
  // not jpeg.
  EXPECT_EQ(jpegs, 2) << "the upright JPEG files passed through as they are";
  EXPECT_EQ(cmyk, 1);
}

TEST(PdfPrinter, JpegHeadersTellWhatCanPassThrough) {
  TempFolder dir;
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString upright = qt_path(dir, "upright.jpg"), turned = VURNA_TEST_DATA "/turned.jpg";
  ASSERT_TRUE(image.save(upright, "JPEG"));
  // If the file cannot be opened, readAll gives an empty string, and the checks on the header fail
  // after the failed EXPECT.
  auto header = [](const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return pdf::read_jpeg_header(f.readAll().toStdString());
  };
  const pdf::JpegHeader a = header(upright), b = header(turned), c = header(VURNA_TEST_DATA "/cmyk.jpg");
  // The RGB image saved by Qt just above: 40 by 20, three components, orientation 1.
  EXPECT_TRUE(a.passable);
  EXPECT_EQ(a.width, 40);
  EXPECT_EQ(a.height, 20);
  EXPECT_EQ(a.components, 3);
  EXPECT_EQ(a.orientation, 1);
  EXPECT_EQ(b.orientation, 6);  // Qt's reader turns it: the pixels go in instead
  EXPECT_TRUE(c.passable);
  EXPECT_EQ(c.components, 4);
  // The CMYK file carries an Adobe marker, which read_jpeg_header reports.
  EXPECT_TRUE(c.adobe);
  EXPECT_FALSE(pdf::read_jpeg_header("\xFF\xD8\xFF\xC0\x00").passable);  // cut short
  EXPECT_FALSE(pdf::read_jpeg_header("GIF89a").passable);
}

TEST(PdfPrinter, ReportsOnceLeftToQtsWriterAreVurnasOwn) {
  // Each case is a report with one feature named in its label. Whatever it holds, the file must
  // name VURNA 1.0 as its producer and pass qpdf's check.
  struct Case {
    const char* name;
    std::vector<std::string> commands;
  } cases[] = {
      {"a picture that cannot be drawn (its frame)", {"PICTURE(" VURNA_TEST_DATA "/landscape.VRN)"}},
      {"text above 1000 points", {"SETFONTSIZE(1100)", "PRINT(W)"}},
      {"text the text engine shapes", {"PRINT(שלום\tمرحبا · नमस्ते)"}},
      {"a tab between columns", {"PRINT(Net\t1,000.00 €)"}},
      {"a huge font in force at a new page", {"PRINT(a)", "SETFONTSIZE(1001)", "PAGE"}},
      {"fonts with CFF outlines", {"SETFONTNAME(Helvetica)", "PRINT(Total due – “paid”)", "SETFONTNAME(Times)",
                                   "PRINT(b)", "SETFONTNAME(Courier)", "PRINT(c)"}},
      {"styles the font lacks", {"SETFONTNAME(DejaVu Math TeX Gyre)", "SETFONTITALIC(ON)", "PRINT(a)",
                                 "SETFONTBOLD(ON)", "PRINT(b)"}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report report;
    StandInPrinter stand_in;
    // Starts the report directly at 80 by 60, vertical, in place of a SETPAGE command.
    report.RPT_start(80, 60, "VERTICAL");
    int32_t n = 0;
    // Command lines are numbered from 1, as they would be in a report file.
    for (const std::string& line : c.commands) PVW_command(report, stand_in, ++n, line);
    ASSERT_EQ(report.error_count(), 0);
    const QString out = qt_path(dir, "out.pdf");
    QtPrinterDevice printer;
    printer.print_to_pdf(out);
    print_with(report, printer);
    const std::string info = run_program("pdfinfo", {out}).out;
    // pdfinfo pads the label with spaces, so this exact substring depends on that padding.
    EXPECT_NE(info.find("Producer:        VURNA 1.0"), std::string::npos) << info;
    EXPECT_EQ(run_program("qpdf", {"--check", out}).exit_code, 0);
  }
}

TEST(PdfPrinter, JpegFilesGoInByteForByteBesideCffFonts) {
  TempFolder dir;
  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(QColor(30, 90, 160));
  const QString jpeg = qt_path(dir, "photo.jpg");
  // A plain JPEG at quality 80, to be found again byte for byte inside the PDF.
  ASSERT_TRUE(photo.save(jpeg, "JPEG", 80));
  // A report of everyday fonts: a Helvetica heading, a Times body.
  const Report report = build_report({"SETFONTNAME(Helvetica)", "SETFONTBOLD(ON)", "GOTOXY(5,5)",
                                      "PRINT(Invoice)", "SETFONTBOLD(OFF)", "SETFONTNAME(Times)",
                                      "PRINTAT(5,Total due)", "GOTOXY(5,20)", "PICTURE(" + jpeg.toStdString() + ")"});
  const QString pdf = qt_path(dir, "photo.pdf");
  QtPrinterDevice printer;
  printer.print_to_pdf(pdf);
  AcceptingPrinterDialog dialog;
  ASSERT_EQ(print_job(report, printer, dialog).kind, DialogOutcome::Accepted);
  EXPECT_EQ(pdf_producer(pdf), "VURNA 1.0");
  // With -j, pdfimages writes each JPEG stream as a .jpg file. The first image goes to
  // out-000.jpg.
  ASSERT_EQ(run_program("pdfimages", {"-j", pdf, qt_path(dir, "out")}).exit_code, 0);
  QFile original(jpeg), embedded(qt_path(dir, "out-000.jpg"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // The file is missing when the picture was stored in some other encoding.
  ASSERT_TRUE(embedded.open(QIODevice::ReadOnly)) << "the picture is no JPEG in the file";
  // The whole JPEG file must equal the stream in the PDF: nothing re-encoded, nothing added.
  EXPECT_TRUE(original.readAll() == embedded.readAll()) << "the JPEG file was not embedded as it is";
  expect_fonts_embedded_subsets(pdf);
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Invoice"), std::string::npos) << text;
  EXPECT_NE(text.find("Total due"), std::string::npos) << text;
}

TEST(PdfPrinter, TheRendererWritesWithItForEveryReport) {
  TempFolder dir;
  const struct {
    const char* report;
    const char* producer;
  } cases[] = {{VURNA_EXAMPLES_DIR "/invoice.VRN", "VURNA 1.0"},
               {VURNA_EXAMPLES_DIR "/invoice-logo.VRN", "VURNA 1.0"},  // it has a picture
               {VURNA_TEST_DATA "/shaped.VRN", "VURNA 1.0"}};  // text the text engine shapes
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const QString out = qt_path(dir, "out.pdf");
    // Runs the VURNA_RENDER program on each report with -o for the output. It must exit with 0
    // before its file is looked at.
    const ProcessResult r = run_program(QStringLiteral(VURNA_RENDER), {c.report, "-o", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string info = run_program("pdfinfo", {out}).out;
    EXPECT_NE(info.find(std::string("Producer:        ") + c.producer), std::string::npos) << info;
    EXPECT_EQ(run_program("qpdf", {"--check", out}).exit_code, 0);
  }
}

TEST(PdfPrinter, ALongReportIsToldPageByPageAndCancelWritesNoFile) {
  // Three pages of 6,000 texts each.
  std::vector<std::string> commands;
  // Three pages of 6,000 PRINT commands each, with a PAGE between pages: 18,002 commands in all.
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) commands.push_back("PAGE");
    for (int i = 0; i < 6000; ++i) commands.push_back("PRINT(row " + std::to_string(i) + ")");
  }
  const Report report = build_report(commands);
  TempFolder dir;
  // Both runs print into the same folder under different names, so the cancelled run cannot find
  // the other run's file.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled after the first page" : "let run");
    const QString path = qt_path(dir, cancel ? "cancelled.pdf" : "printed.pdf");
    QtPrinterDevice printer;
    printer.print_to_pdf(path);
    AcceptingPrinterDialog dialog;
    std::vector<std::pair<int64_t, int64_t>> told;
    // The callback hears each finished page as (done, total). Returning false asks the job to
    // stop.
    const DialogOutcome outcome = print_job(report, printer, dialog, [&](int64_t done, int64_t total) {
      told.emplace_back(done, total);
      return !cancel;
    });
    if (cancel) {
      EXPECT_EQ(outcome.kind, DialogOutcome::Cancelled);
      // With cancel set, the callback returns false at the first page, and the job calls it no
      // more.
      EXPECT_EQ(told, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}})) << "nothing after Cancel";
      EXPECT_FALSE(QFile::exists(path)) << "a cancelled print writes no file";
      continue;
    }
    ASSERT_EQ(outcome.kind, DialogOutcome::Accepted) << outcome.description;
    // Let run, the callback is told once after each page, in order.
    EXPECT_EQ(told, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(pdf_pages(path).size(), 3u);
  }
}
