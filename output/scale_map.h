// Logical coordinates onto a drawable area, and segment clipping, for the
// drawing surfaces and the printer. Plain arithmetic, no toolkit.
#pragma once

namespace vurna {

// Maps logical units onto device units (pixels or printer dots) of a
// drawable area whose top-left corner is device (0, 0).
struct ScaleMap {
  double x1 = 0, y1 = 0;  // logical point at the area's top-left corner
  double sx = 1, sy = 1;  // device units per logical unit

  double dev_x(double x) const { return (x - x1) * sx; }
  double dev_y(double y) const { return (y - y1) * sy; }
  double len_x(double v) const { return v * sx; }  // a logical length
  double len_y(double v) const { return v * sy; }
  double logical_len_x(double d) const { return d / sx; }
  double logical_len_y(double d) const { return d / sy; }
};

// The twip scale of a device with dpi device units per inch: (0, 0) at the
// top-left corner, 1440 units per inch.
ScaleMap twip_scale(double dpi);

// (x1, y1) at the top-left and (x2, y2) at the bottom-right corner of an
// area of width by height device units. An axis whose span is empty (or
// whose area is) keeps the twip unit of the device.
ScaleMap area_scale(double width, double height, double x1, double y1, double x2, double y2,
                    double dpi);

struct Segment {
  double ax, ay, bx, by;
};

// Clips a segment to the rectangle [left, right] x [top, bottom]; false when
// nothing of it lies inside. Coordinates may be huge: painting code clips to
// an area a little larger than the device before handing anything over.
bool clip_segment(Segment& s, double left, double top, double right, double bottom);

// Brings a device coordinate into a range the painting code handles.
double clamp_device(double v);

}  // namespace vurna
