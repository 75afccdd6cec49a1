/*
 * Checks the toolbar glyphs and the magnifier pointers by counting pixels in what they draw, not
 * by comparing them with stored pictures. measure() turns any image into two counts: opaque
 * pixels, and those among them that are not grey. Each test asks glyph_icon or magnifier_cursor
 * for a pixmap at a given size and device pixel ratio, and then bounds those counts or the size
 * and hot spot. Only the program icon is compared with pictures: the desktop PNGs, after both are
 * laid on white with on_white() and scored with mean_difference().
 */
#include "preview/glyphs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>

namespace vurna {
namespace {

// Pixel counts for one image; the tests compare these counts, never exact pixels.
struct Coverage {
  int opaque = 0;
  int coloured = 0;  // opaque pixels that are not grey
};

Coverage measure(const QImage& image) {
  Coverage c;
  // Converting first lets pixelColor read alpha the same way whatever format the pixmap came in.
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor px = img.pixelColor(x, y);
      // Pixels under half alpha count as background, so faint antialiased fringes don't add to the
      // glyph's ink.
      if (px.alpha() < 128) continue;
      ++c.opaque;
      // Grey means all three channels are equal: (128,128,128) is grey, (128,128,129) counts as
      // coloured.
      if (px.red() != px.green() || px.green() != px.blue()) ++c.coloured;
    }
  return c;
}

// The glyphs the size test walks through; a glyph left out of this list is not checked there.
const Glyph kAll[] = {Glyph::OpenFolder, Glyph::FloppyDisk, Glyph::Printer,
                      Glyph::ArrowUpToBar, Glyph::Minus, Glyph::Plus,
                      Glyph::ArrowDownToBar, Glyph::MagnifierPlus, Glyph::MagnifierMinus,
                      Glyph::ProgramIcon};

TEST(Glyphs, DrawnAtTheDevicePixelRatioAskedFor) {
  for (const Glyph g : kAll) {
    SCOPED_TRACE(static_cast<int>(g));
    const QIcon icon = glyph_icon(g);
    for (const qreal dpr : {1.0, 1.5, 2.0, 3.0}) {
      // The size asked for is logical, so at dpr 1.5 the pixmap must be 24x24 device pixels.
      const QPixmap pm = icon.pixmap(QSize(16, 16), dpr);
      EXPECT_EQ(pm.size(), QSize(16, 16) * dpr);
      EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), dpr);
      // Something is drawn, and not the whole square.
      const Coverage c = measure(pm.toImage());
      // At least a twentieth of the square must be ink: at dpr 2 that is more than 51 of 1024
      // pixels. Fewer than all rules out a filled square.
      EXPECT_GT(c.opaque, pm.width() * pm.height() / 20);
      EXPECT_LT(c.opaque, pm.width() * pm.height());
    }
  }
}

TEST(Glyphs, DisabledFormIsGrey) {
  const QIcon icon = glyph_icon(Glyph::FloppyDisk);
  EXPECT_GT(measure(icon.pixmap(QSize(20, 20), 1.0, QIcon::Normal).toImage()).coloured, 0);
  const Coverage disabled = measure(icon.pixmap(QSize(20, 20), 1.0, QIcon::Disabled).toImage());
  EXPECT_GT(disabled.opaque, 0);
  EXPECT_EQ(disabled.coloured, 0);
}

TEST(Glyphs, PlusAndMinusDiffer) {
  const QImage plus = glyph_icon(Glyph::Plus).pixmap(QSize(16, 16), 1.0).toImage();
  const QImage minus = glyph_icon(Glyph::Minus).pixmap(QSize(16, 16), 1.0).toImage();
  // The plus has a second stroke, so it must cover more pixels than the minus at the same size.
  EXPECT_GT(measure(plus).opaque, measure(minus).opaque);
  // The bar stands above the arrow going up and below the arrow going down.
  const QImage up = glyph_icon(Glyph::ArrowUpToBar).pixmap(QSize(16, 16), 1.0).toImage();
  const QImage down = glyph_icon(Glyph::ArrowDownToBar).pixmap(QSize(16, 16), 1.0).toImage();
  // Row 2 from the top holds the up arrow's bar; the down arrow's bar is the same distance from
  // the bottom, row 13 of 16.
  const int bar_row = 2;
  // Each check copies a one-pixel row. The bar must cover at least 9 of its 16 pixels, and the
  // down arrow must leave row 2 nearly empty.
  EXPECT_GE(measure(up.copy(0, bar_row, 16, 1)).opaque, 9);
  EXPECT_GE(measure(down.copy(0, 15 - bar_row, 16, 1)).opaque, 9);
  EXPECT_LT(measure(down.copy(0, bar_row, 16, 1)).opaque, 5);
}

TEST(Glyphs, MagnifierPointersAre32PixelsWithTheHotSpotInTheLens) {
  for (const bool plus : {true, false}) {
    for (const qreal dpr : {1.0, 2.0}) {
      const QCursor c = magnifier_cursor(plus, dpr);
      const QPixmap pm = c.pixmap();
      // Both the logical size and the device size are checked, so the pointer is drawn at dpr and
      // tagged with it.
      EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(kPointerSize, kPointerSize));
      EXPECT_EQ(pm.size(), QSize(kPointerSize, kPointerSize) * dpr);
      // The hot spot lies on the diagonal between 4 and 20, where the lens is.
      EXPECT_GT(c.hotSpot().x(), 4);
      EXPECT_LT(c.hotSpot().x(), 20);
      EXPECT_EQ(c.hotSpot().x(), c.hotSpot().y());
    }
  }
  EXPECT_NE(magnifier_cursor(true, 1).pixmap().toImage(),
            magnifier_cursor(false, 1).pixmap().toImage());
}

// The image laid on white, so that transparent pixels compare as paper.
QImage on_white(const QImage& image) {
  // RGB32 has no alpha; drawing over white blends transparent pixels into paper, so a difference
  // only in transparency scores nothing.
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, image);
  return out;
}

// The mean difference of two images of one size, per channel (0 to 255).
double mean_difference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      // a and b must have the same size; b is read at a's coordinates.
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  // The sum is divided by three channels times the pixel count. On 16x16, one pixel off by 255 in
  // every channel gives 765/768, about 1.0.
  return sum / (3.0 * a.width() * a.height());
}

// The windows' icon is the picture the desktop shows for the program: the
// icons installed for the desktop, made from app/data/vurna.svg.
TEST(Glyphs, ProgramIconIsTheDesktopsIcon) {
  for (const int size : {16, 32, 64, 128}) {
    SCOPED_TRACE(size);
    // Both %1 take the size, giving for example "16x16/vurna.png".
    const QString file = QStringLiteral(VURNA_ICONS_DIR "/%1x%1/vurna.png").arg(size);
    const QImage desktop(file);
    // A failed ASSERT returns from the test, so the sizes after a missing file are not checked.
    ASSERT_FALSE(desktop.isNull()) << file.toStdString();
    const QImage drawn = program_icon().pixmap(QSize(size, size), 1.0).toImage();
    ASSERT_EQ(drawn.size(), desktop.size());
    // A mean of under 6 of 255 per channel allows resampling noise but not a different picture.
    EXPECT_LT(mean_difference(on_white(drawn), on_white(desktop)), 6.0);
  }
}

}  // namespace
}  // namespace vurna
