// Real pixels on the Qt sheet.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>

#include "output/qt/qt_sheet_surface.h"
#include "output/sheet_renderer.h"
#include "report/command.h"
#include "tests/output/report_builder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

// 790 by 590 pixels at 96 DPI: the page (1, 1)-(80, 60) at 10 pixels a unit,
// so unit u lies at pixel 10 * (u - 1).
constexpr double kWidthTwips = 790 * 15, kHeightTwips = 590 * 15;

// A sheet of 96 DPI at the device pixel ratio.
struct Sheet : QtSheetSurface {
  explicit Sheet(double dpr = 1) : QtSheetSurface(96, dpr) {
    resize_twips(kWidthTwips, kHeightTwips);
    set_scale(1, 1, 80, 60);
  }
};

QRgb at(const QtSheetSurface& sheet, int x, int y) { return sheet.image().pixel(x, y) & 0xffffff; }

constexpr QRgb kWhite = 0xffffff, kBlackPx = 0x000000, kBlue = 0x0000b4;

// Pixels in the rectangle that are not white.
std::vector<QRgb> ink(const QImage& image, const QRect& r) {
  std::vector<QRgb> out;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != kWhite) out.push_back(image.pixel(x, y) & 0xffffff);
  return out;
}

}  // namespace

TEST(QtSheet, SizeAndBlankWhiteSheet) {
  Sheet sheet;
  EXPECT_EQ(sheet.size_pixels(), QSize(790, 590));
  EXPECT_EQ(sheet.image().size(), QSize(790, 590));
  EXPECT_DOUBLE_EQ(sheet.twips_per_pixel(), 15);
  EXPECT_EQ(PVW_printpag(build_report({}), 1, 1, sheet), "  Page 1/1");
  EXPECT_TRUE(ink(sheet.image(), sheet.image().rect()).empty());
}

TEST(QtSheet, BoxOutlineLandsWhereTheScalePutsIt) {
  Sheet sheet;
  PVW_printpag(build_report({"GOTOXY(11,11)", "BOX(31,21)"}), 1, 1, sheet);
  // Edges at pixels x 100 and 300, y 100 and 200.
  for (const QPoint p : {QPoint(100, 150), QPoint(300, 150), QPoint(200, 100), QPoint(200, 200)})
    EXPECT_EQ(at(sheet, p.x(), p.y()), kBlackPx) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(200, 150), QPoint(97, 150), QPoint(303, 150), QPoint(200, 97)})
    EXPECT_EQ(at(sheet, p.x(), p.y()), kWhite) << p.x() << "," << p.y();
}

TEST(QtSheet, TaggedLineAndTextAreDarkBlueTheNextItemBlack) {
  Report report = build_report({"GOTOXY(11,41)", "LINE(71,41)"});
  report.RPT_tag("t");
  StandInPrinter printer;
  PVW_command(report, printer, 3, "SETFONTSIZE(20)");
  PVW_command(report, printer, 4, "GOTOXY(11,11)");
  PVW_command(report, printer, 5, "PRINT(MMMM)");
  report.RPT_tag("t");
  PVW_command(report, printer, 6, "GOTOXY(41,11)");
  PVW_command(report, printer, 7, "PRINT(MMMM)");
  Sheet sheet;
  PVW_printpag(report, 1, 1, sheet);
  EXPECT_EQ(at(sheet, 400, 400), kBlue);
  const std::vector<QRgb> tagged = ink(sheet.image(), QRect(100, 100, 200, 60));
  const std::vector<QRgb> plain = ink(sheet.image(), QRect(400, 100, 200, 60));
  ASSERT_FALSE(tagged.empty());
  ASSERT_FALSE(plain.empty());
  // Full coverage gives the colour itself; edges blend it with white.
  EXPECT_NE(std::find(tagged.begin(), tagged.end(), kBlue), tagged.end());
  for (QRgb c : tagged) EXPECT_GT(qBlue(c), qRed(c)) << std::hex << c;
  EXPECT_NE(std::find(plain.begin(), plain.end(), kBlackPx), plain.end());
  for (QRgb c : plain) EXPECT_EQ(qRed(c), qBlue(c)) << std::hex << c;
}

TEST(QtSheet, TextSitsBelowThePositionAndTheLineMovesDown) {
  Sheet sheet;
  sheet.set_font_size(30);
  sheet.set_current_x(21);
  sheet.set_current_y(21);
  const double line = sheet.text_height("H");
  sheet.print_line("H");
  EXPECT_EQ(sheet.current_x(), 0);
  EXPECT_DOUBLE_EQ(sheet.current_y(), 21 + line);
  // The ink lies within the line's cell, which starts at pixel (200, 200).
  const QImage image = sheet.image();
  const std::vector<QRgb> inside = ink(image, QRect(198, 200, 60, int(line * 10)));
  EXPECT_FALSE(inside.empty());
  EXPECT_TRUE(ink(image, QRect(0, 0, 790, 200)).empty());
  EXPECT_TRUE(ink(image, QRect(0, 0, 196, 590)).empty());
}

TEST(QtSheet, HighDensityScreensGetTwiceThePixels) {
  Sheet sheet(2);
  EXPECT_EQ(sheet.size_pixels(), QSize(790, 590));
  EXPECT_EQ(sheet.image().size(), QSize(1580, 1180));
  EXPECT_EQ(sheet.image().devicePixelRatio(), 2);
  PVW_printpag(build_report({"GOTOXY(11,11)", "BOX(31,21)"}), 1, 1, sheet);
  EXPECT_EQ(at(sheet, 200, 300), kBlackPx);  // the left edge, at logical x 100
  EXPECT_EQ(at(sheet, 400, 300), kWhite);
}

TEST(QtSheet, LineWidthIsInScreenPixels) {
  for (const auto& [zoom, width] : {std::pair{1.0, 5}, std::pair{2.5, 5}}) {
    Sheet sheet;
    PVW_printpag(build_report({"SETLINEWIDTH(5)", "GOTOXY(11,31)", "LINE(71,31)"}), 1, zoom, sheet);
    int dark = 0;
    for (int y = 290; y < 310; ++y) dark += at(sheet, 400, y) == kBlackPx;
    EXPECT_EQ(dark, width) << "zoom " << zoom;
  }
}

TEST(QtSheet, ReportFontsComeOutInMetricCompatibleFaces) {
  const std::pair<const char*, const char*> faces[] = {{"Arial", "Liberation Sans"},
                                                       {"Courier New", "Liberation Mono"},
                                                       {"Times New Roman", "Liberation Serif"}};
  Sheet sheet;
  for (const auto& [name, face] : faces) {
    sheet.set_font_name(name);
    EXPECT_EQ(QFontInfo(sheet.resolved_font()).family(), face) << name;
  }
  // Arial 10 at 96 DPI is 13.33 pixels, measured exactly rather than at the
  // nearest whole pixel size; "Total" advances 4553/2048 em, without kerning.
  QtSheetSurface twips(96, 1);
  twips.resize_twips(kWidthTwips, kHeightTwips);
  twips.set_font_name("Arial");
  twips.set_font_size(10);
  EXPECT_NEAR(twips.text_width("Total") / 15, 4553.0 / 2048 * 40 / 3, 0.05);
  // Courier New is 1229/2048 em a character.
  twips.set_font_name("Courier New");
  EXPECT_NEAR(twips.text_width("0123456789") / 15, 10 * 1229.0 / 2048 * 40 / 3, 0.05);
}

TEST(QtSheet, HugeCoordinatesAreClippedNotWrapped) {
  Sheet sheet;
  PVW_printpag(build_report({"GOTOXY(11,31)", "LINE(2147483647,31)", "GOTOXY(1e300,-1e300)",
                             "PRINT(far away)", "BOX(-2147483648,2147483647)",
                             "SETFONTSIZE(1e9)", "PRINT(x)"}),
               1, 1, sheet);
  for (int x : {100, 400, 789}) EXPECT_EQ(at(sheet, x, 300), kBlackPx) << x;
  EXPECT_EQ(at(sheet, 90, 300), kWhite);
}

class QtSheetPictures : public ::testing::Test {
 protected:
  std::string write(const char* name, const QImage& image, const char* format) {
    const std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), format));
    files_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const auto& f : files_) QFile::remove(QString::fromStdString(f));
  }
  std::vector<std::string> files_;
};

TEST_F(QtSheetPictures, ReadsTheCommonFormatsAtScreenSize) {
  QImage red(4, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  Sheet sheet;
  for (const char* format : {"png", "bmp", "jpg"}) {
    const std::string path = write((std::string("vurna_pic.") + format).c_str(), red, format);
    const auto picture = sheet.load_picture(path);
    ASSERT_TRUE(picture) << format;
    EXPECT_EQ(picture->width_twips(), 60) << format;
    EXPECT_EQ(picture->height_twips(), 30) << format;
  }
  // GIF: Qt reads it but does not write it; a 1 by 1 picture by hand.
  static const unsigned char gif[] = {
      'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0, ',', 0, 0, 0,
      0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  const std::string gif_path = ::testing::TempDir() + "vurna_pic.gif";
  files_.push_back(gif_path);
  QFile f(QString::fromStdString(gif_path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(gif), sizeof gif);
  f.close();
  const auto picture = sheet.load_picture(gif_path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width_twips(), 15);
}

TEST_F(QtSheetPictures, DrawnStretchedToTheZoomAndMarkedWhenUnreadable) {
  QImage red(96, 48, QImage::Format_RGB32);  // 1440 by 720 twips
  red.fill(Qt::red);
  const std::string path = write("vurna_stretch.png", red, "png");
  Report report = build_report({"GOTOXY(11,11)"});
  StandInPrinter printer;
  PVW_command(report, printer, 2, "PICTURE(" + path + ")");
  PVW_command(report, printer, 3, "BOX(12,12)");
  Sheet sheet;
  PVW_printpag(report, 1, 2, sheet);
  // At zoom 2 the picture covers 48 by 24 pixels from (100, 100).
  EXPECT_EQ(at(sheet, 101, 101), 0xff0000u);
  EXPECT_EQ(at(sheet, 146, 122), 0xff0000u);
  EXPECT_EQ(at(sheet, 150, 110), kWhite);
  EXPECT_EQ(at(sheet, 100, 127), kWhite);

  QFile::remove(QString::fromStdString(path));
  QFile broken(QString::fromStdString(path));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  // A file that is there but holds no picture is marked where the picture
  // would go, so the user sees that something is wrong.
  PVW_printpag(report, 1, 2, sheet);
  EXPECT_NE(at(sheet, 120, 110), kWhite);
  EXPECT_EQ(at(sheet, 105, 100), kBlackPx);  // the box after it is still drawn
  // A file that has gone since the command arrived is left out.
  QFile::remove(QString::fromStdString(path));
  PVW_printpag(report, 1, 2, sheet);
  EXPECT_EQ(at(sheet, 120, 110), kWhite);
  EXPECT_EQ(at(sheet, 105, 100), kBlackPx);
}
