/*
 * Converts twips to logical pixels of the primary screen, assuming 96 dpi when there is none, and
 * rounds to the nearest pixel.
 */
#include "app/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "preview/geometry.h"

namespace vurna {

int twips_to_px(double twips) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96;
  return static_cast<int>(std::lround(twips / geom::twips_per_pixel(dpi)));
}

QSize twips_size(double width, double height) {
  return {twips_to_px(width), twips_to_px(height)};
}

// Position and size are rounded separately, so the right edge can differ by a pixel from rounding
// left plus width.
QRect twips_rect(double left, double top, double width, double height) {
  return {QPoint(twips_to_px(left), twips_to_px(top)), twips_size(width, height)};
}

}  // namespace vurna
