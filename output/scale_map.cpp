/*
 * Builds scale maps from a device DPI or from an area's corners, and clamps and clips device
 * coordinates before painting.
 */
#include "output/scale_map.h"

#include <algorithm>
#include <cmath>

namespace vurna {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDeviceLimit = 1e9;

bool usable(double v) { return std::isfinite(v) && v != 0; }

}  // namespace

ScaleMap twip_scale(double dpi) {
  // At 96 DPI, s = 96 / 1440, which is one device pixel per 15 twips.
  const double s = dpi / kTwipsPerInch;
  return ScaleMap{0, 0, s, s};
}

ScaleMap area_scale(double width, double height, double x1, double y1, double x2, double y2,
                    double dpi) {
  ScaleMap m = twip_scale(dpi);
  const double sx = width / (x2 - x1);
  const double sy = height / (y2 - y1);
  // A zero span gives an infinite or NaN factor and a zero area gives 0, so in either case the
  // axis keeps the twip scale.
  if (usable(sx)) {
    m.x1 = x1;
    m.sx = sx;
  }
  if (usable(sy)) {
    m.y1 = y1;
    m.sy = sy;
  }
  return m;
}

double clamp_device(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kDeviceLimit, kDeviceLimit);
}

bool clip_segment(Segment& s, double left, double top, double right, double bottom) {
  // Liang-Barsky: p * t <= q for each of the four edges.
  const double dx = s.bx - s.ax, dy = s.by - s.ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.ax - left, right - s.ax, s.ay - top, bottom - s.ay};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 4; ++k) {
    // When the segment runs parallel to this edge, a negative q puts it wholly outside; otherwise
    // this edge sets no limit.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // From (−10, 5)–(10, 5) in a 0..20 × 0..10 box, t0 = 0.5 and t1 = 1, giving (0, 5)–(10, 5).
  const Segment in = s;
  s.ax = in.ax + t0 * dx;
  s.ay = in.ay + t0 * dy;
  s.bx = in.ax + t1 * dx;
  s.by = in.ay + t1 * dy;
  return true;
}

}  // namespace vurna
