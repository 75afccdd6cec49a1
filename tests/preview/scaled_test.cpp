// The window at the scale factor the suite starts it with (QT_SCALE_FACTOR,
// 1.5 and 2): the sheet's border meets its shadow with no light pixel
// between, and the pointer's hot spot is the lens's centre in the pixels
// the window system gets.
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "preview/glyphs.h"
#include "preview/sheet_widget.h"
#include "tests/preview/pointer_pixels.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class ScaledTest : public PreviewTest {};

bool is_black(QRgb p) { return qGray(p) < 40; }

TEST_F(ScaledTest, SheetBorderMeetsItsShadow) {
  open_window();
  ASSERT_GT(window->devicePixelRatio(), 1.0) << "run with QT_SCALE_FACTOR set";
  for (const bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "full size" : "reduced");
    if (zoomed != window->view().zoomed_in()) window->view().toggle_zoom();
    for (auto* bar : {child<QScrollBar>("B_despv"), child<QScrollBar>("B_desph")})
      bar->setValue(bar->maximum());  // the sheet's right and lower edges in view
    QWidget* sheet = child<QWidget>("Hoja");
    QWidget* inside = sheet->parentWidget();
    const QImage img = inside->grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    const QRect s = sheet->geometry();
    // Right edge: along a row through the sheet's upper part (below the
    // shadow's start, inside the frame), going right from the sheet's
    // inside: the border's black runs into the shadow's black.
    const int row = qRound((std::max(s.top(), 0) + 40) * dpr);
    ASSERT_LT(row, img.height());
    int x = qRound((s.right() - 6) * dpr);
    while (x < img.width() && !is_black(img.pixel(x, row))) ++x;
    ASSERT_LT(x, img.width());
    const int black_from = x;
    while (x < img.width() && is_black(img.pixel(x, row))) ++x;
    EXPECT_GE(x - black_from, qFloor(dpr * 3.5)) << "border and shadow in one black run";
    if (x < img.width()) {
      EXPECT_LT(qGray(img.pixel(x, row)), 200) << "then the grey frame";
    }
    // Bottom edge, the same downwards along a column.
    if (s.bottom() + 8 < inside->height()) {
      const int col = qRound((std::max(s.left(), 0) + 40) * dpr);
      int y = qRound((s.bottom() - 6) * dpr);
      while (y < img.height() && !is_black(img.pixel(col, y))) ++y;
      const int from = y;
      while (y < img.height() && is_black(img.pixel(col, y))) ++y;
      EXPECT_GE(y - from, qFloor(dpr * 3.5));
      if (y < img.height()) {
        EXPECT_LT(qGray(img.pixel(col, y)), 200);
      }
    }
  }
}

TEST_F(ScaledTest, PointerHotSpotIsTheLensCentre) {
  const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
  ASSERT_GT(dpr, 1.0);
  for (const bool plus : {true, false}) {
    SCOPED_TRACE(plus ? "zoom in" : "zoom out");
    const QCursor c = magnifier_cursor(plus, dpr);
    const QImage img = c.pixmap().toImage();  // device pixels
    ASSERT_EQ(img.width(), qRound(kPointerSize * dpr));
    // The hot spot in the picture's device pixels, as this window system
    // reads it: logical here, scaled with the picture.
    const QPointF hot = QPointF(c.hotSpot()) * dpr / pointer_hot_spot_scale(dpr);
    const QPointF lens = lens_centre(img);
    EXPECT_NEAR(hot.x(), lens.x(), 1.0 * dpr);
    EXPECT_NEAR(hot.y(), lens.y(), 1.0 * dpr);
  }
}

}  // namespace
}  // namespace vurna::test
