#include "preview/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vurna {

double screen_twips_per_pixel() { return geom::twips_per_pixel(screen_logical_dpi()); }

double screen_height_twips() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() * screen_twips_per_pixel() : 0;
}

int to_pixels(double twips, double twips_per_pixel) {
  return geom::nearest(twips / twips_per_pixel);
}

QRect to_pixels(const geom::Rect& r, double tpp) {
  const int left = to_pixels(r.left, tpp);
  const int top = to_pixels(r.top, tpp);
  return QRect(left, top, to_pixels(r.right(), tpp) - left, to_pixels(r.bottom(), tpp) - top);
}

}  // namespace vurna
