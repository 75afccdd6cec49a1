// Where the magnifier pointer's lens is in a picture of the pointer, found
// from its pixels: the middle of the lens's pale glass, which lies evenly
// round its centre (the sign inside is even about it too).
#pragma once

#include <QImage>
#include <QPointF>

namespace vurna::test {

inline bool is_glass(QRgb p) {
  return qAlpha(p) > 160 && qBlue(p) > 200 && qGreen(p) > 190 && qRed(p) > 180 &&
         qBlue(p) >= qRed(p);
}

// The lens's centre in pixel units (the centre of pixel (x, y) is at
// x + 0.5, y + 0.5); (-1, -1) when the picture holds no glass.
inline QPointF lens_centre(const QImage& image) {
  double sx = 0, sy = 0;
  long n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!is_glass(image.pixel(x, y))) continue;
      sx += x + 0.5;
      sy += y + 0.5;
      ++n;
    }
  }
  return n == 0 ? QPointF(-1, -1) : QPointF(sx / n, sy / n);
}

}  // namespace vurna::test
