/*
 * Converts twips to logical pixels on the primary screen, using the twips per pixel that follow
 * from the screen's logical DPI. Each rectangle edge is rounded separately. It also supplies the
 * Arial font used for the windows' controls.
 */
#include "preview/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vurna {

double screen_twips_per_pixel() { return geom::twips_per_pixel(screen_logical_dpi()); }

double screen_height_twips() {
  const QScreen* s = QGuiApplication::primaryScreen();
  // Without a primary screen the height is 0.
  return s ? s->geometry().height() * screen_twips_per_pixel() : 0;
}

int to_pixels(double twips, double twips_per_pixel) {
  return geom::nearest(twips / twips_per_pixel);
}

QRect to_pixels(const geom::Rect& r, double tpp) {
  const int left = to_pixels(r.left, tpp);
  const int top = to_pixels(r.top, tpp);
  // Width and height come from the rounded right and bottom edges minus the rounded left and top.
  // Two rectangles sharing an edge value in twips therefore get the same pixel edge, so they
  // touch.
  return QRect(left, top, to_pixels(r.right(), tpp) - left, to_pixels(r.bottom(), tpp) - top);
}

int twips_to_px(double twips) { return to_pixels(twips, screen_twips_per_pixel()); }

QSize twips_size(double width, double height) {
  return to_pixels(geom::Rect{0, 0, width, height}, screen_twips_per_pixel()).size();
}

QRect twips_rect(double left, double top, double width, double height) {
  return to_pixels(geom::Rect{left, top, width, height}, screen_twips_per_pixel());
}

QFont arial(double points) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(points);
  return f;
}

}  // namespace vurna
